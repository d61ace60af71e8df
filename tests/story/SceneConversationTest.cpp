/*
 * Checks that a crime report lasts as long as the scene it was made in: it outlives a frame but is
 * cleared by the next load, even of the same scene.
 */
#include <gtest/gtest.h>

#include "core/GameServices.h"
#include "platform/core/Scene.h"
#include "support/TestWorld.h"

namespace {

void buildEmptyDay(hv::Engine&, hv::Scene&) {}
HV_REGISTER_SCENE("ConversationTestDay", buildEmptyDay);

}  // namespace

TEST(SceneConversation, a_believed_report_is_kept_for_the_police_of_its_scene_and_forgotten_by_the_next) {
  hvtest::TestWorld w("conversation");
  ASSERT_TRUE(w.engine.loadScene("ConversationTestDay"));
  // The reference is taken once and read again after the second load, so the conversation object
  // has to outlive the scene.
  Conversation& talk = *GameServices::of(w.engine).conversation;
  EXPECT_FALSE(talk.hasReportedACrimeSuccessfully());
  talk.reportedACrimeSuccessfully();
  w.step();
  EXPECT_TRUE(talk.hasReportedACrimeSuccessfully());
  ASSERT_TRUE(w.engine.loadScene("ConversationTestDay"));
  EXPECT_FALSE(talk.hasReportedACrimeSuccessfully()) << "the next day's investigation must not give the achievement";
}
