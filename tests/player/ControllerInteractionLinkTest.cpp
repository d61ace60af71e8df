/*
 * Checks the connection between the player controller and the interaction script, made by one
 * connect call in SetUp after the model and the hands exist. State crosses it both ways: the hands
 * raise blood, halt the controller and make it stand up, while the controller asks whether the
 * hands pull a body or are busy. The last test removes the controller and expects the hands to go
 * on working without it.
 */
#include <gtest/gtest.h>

#include "player/ControllerInteractionLink.h"
#include "player/InteractionScript.h"
#include "tests/player/PlayerWorld.h"

using namespace hv;
using hvtest::PlayerWorld;
using Level = ThirdPersonCam::BloodSplatterlevel;

namespace {

struct LinkedPlayer : PlayerWorld {
  InteractionScript* hands = nullptr;
  void SetUp() override {
    PlayerWorld::SetUp();
    giveModel();
    hands = player->addComponent<InteractionScript>();
    ControllerInteractionLink::connect(*tpc, *hands);
    w.step();
  }
};

TEST_F(LinkedPlayer, a_bloody_kill_raises_the_clothes_blood_one_step_up_to_high) {
  auto m = hvtest::clothes();
  // The material is handed over before the first raise, and its _Dirtiness is read once High has
  // been reached.
  tpc->AssignBloodSplatterMaterials({m});
  const Level expected[] = {Level::Low, Level::Medium, Level::High, Level::High};
  for (Level l : expected) {
    hands->RaisePlayerBloodLevel();
    EXPECT_EQ(tpc->bloodSplatterlevel, l);
  }
  EXPECT_FLOAT_EQ(m->getFloat("_Dirtiness", -1), 0.5f);
}

TEST_F(LinkedPlayer, pulling_a_body_walks_and_busy_hands_refuse_the_crouch_key) {
  stick({0, 1});
  dev.setKey(Key::LeftShift, true);
  w.step();
  EXPECT_TRUE(tpc->isRunning);
  // Shift and the stick stay held, so the drop to walking speed comes from the pulled body alone.
  hands->isPullingACorpse = true;
  w.step();
  EXPECT_FALSE(tpc->isRunning);
  EXPECT_FLOAT_EQ(tpc->currentSpeed, 1.5f);

  dev.setKey(Key::C, true);
  w.step();
  // The key is let go so that the next setKey is a fresh press rather than one long hold.
  dev.setKey(Key::C, false);
  w.step();
  EXPECT_FALSE(tpc->isCrouching);  // pulling counts as busy
  hands->isPullingACorpse = false;
  dev.setKey(Key::C, true);
  w.step();
  EXPECT_TRUE(tpc->isCrouching);
  hands->StandUpIfCrouching();
  EXPECT_FALSE(tpc->isCrouching);
}

TEST_F(LinkedPlayer, the_hands_are_given_the_controller_and_sitting_halts_it) {
  EXPECT_TRUE(hands->player.is(tpc));
  hv::GameObject* desk = w.make("Desk");
  hands->Sit(desk);
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(tpc->gravity);
  hands->CancelSitState();
  EXPECT_FALSE(tpc->halted);
  EXPECT_TRUE(tpc->gravity);
  // Sanity is set on the controller but asked for through the hands, so the answer has to cross
  // the link.
  tpc->SetSanity(30);
  EXPECT_TRUE(hands->IsSuspicious());
}

TEST_F(LinkedPlayer, after_the_controller_is_gone_the_hands_find_nothing_behind_it) {
  w.engine.destroy(player->getComponent<ThirdPersonCam>());
  w.step();
  hands->RaisePlayerBloodLevel();
  hands->KnockedOut();  // no crash
  EXPECT_FALSE(hands->IsSuspicious());
  EXPECT_TRUE(hands->isKnocked);
}

}  // namespace
