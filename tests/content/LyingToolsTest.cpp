// The school's tools as the player meets them: lying where the day put them, and thrown by the
// throw animation's own event.
#include <gtest/gtest.h>

#include "core/GameScript.h"
#include "platform/core/Backend.h"
#include "player/AnimatorEventScript.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInteractable.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

// gtest builds a new fixture for each test, so the tests don't share a world. A fatal failure in
// SetUp keeps the test body from running, which is why the tests use hub without checking it
// again.
struct SchoolTools : ::testing::Test {
  hvtest::TestWorld w{"lying-tools"};
  GameScript* hub = nullptr;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
  }

  // Searches the world afresh on each call, so a call after a throw also finds tools that came
  // into being since the last one.
  std::vector<ToolInteractable*> lying() { return w.engine.findObjectsOfType<ToolInteractable>(); }
};

}  // namespace

TEST_F(SchoolTools, tools_laid_out_for_the_day_stay_where_they_lie) {
  auto tools = lying();
  ASSERT_FALSE(tools.empty());
  std::vector<hv::Vec3> before;
  for (auto* t : tools) before.push_back(t->transform().position());
  w.step(180);
  for (std::size_t i = 0; i < tools.size(); ++i) {
    hv::Vec3 now = tools[i]->transform().position();
    // The limit is on the distance in all three axes, so a tool may settle or roll a little. One
    // that drops from y 0.8 to -1 has moved 1.8 and fails.
    EXPECT_LT((now - before[i]).length(), 1.5f) << tools[i]->gameObject().name() << " fell from y " << before[i].y << " to " << now.y;
  }
}

TEST_F(SchoolTools, the_throw_animations_release_event_throws_the_tool_in_hand) {
  InteractionScript* hands = hub->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  ToolInteractable* knife = nullptr;
  for (auto* t : lying())
    if (t->tool && t->tool->toolName == "Knife") knife = t;
  ASSERT_NE(knife, nullptr);
  // The slot is filled directly, without a pick-up, so the knife found above is not taken out of
  // the scene by this test.
  hands->slots[0].tool = knife->tool;
  hands->HighlightSlot(0);

  // The events go to the object of the animator the controller plays: the character's model.
  ThirdPersonCam* controller = hub->playerscript.live();
  ASSERT_TRUE(controller && controller->GetAnim() && controller->GetAnim()->model());
  hv::GameObject* model = controller->GetAnim()->model();
  auto* events = model->getComponent<AnimatorEventScript>();
  ASSERT_NE(events, nullptr) << "the player's model " << model->name() << " has no receiver of its animation events";
  EXPECT_TRUE(events->interactionScript.is(hands));
  // The release goes out by message name, as an animation event would, so the test also covers the
  // receiver being registered under that name.
  events->gameObject().sendMessage(AnimatorEventScript::kThrowReleaseEvent, {});
  w.step();
  EXPECT_FALSE(hands->slots[0].DoesContainItem());
  int thrown = 0;
  // Lying tools are told from the thrown one by ThrownItemScript. A count of exactly one rules out
  // both a throw that made nothing and one that made two.
  for (auto* t : lying()) thrown += t->gameObject().getComponent<ThrownItemScript>() ? 1 : 0;
  EXPECT_EQ(thrown, 1);
}
