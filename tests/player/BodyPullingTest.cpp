// Pulling a body by the head: what it takes to start, the reach of a hiding spot, and letting go.
#include <gtest/gtest.h>

#include "crime/LimitedHidingSpot.h"
#include "platform/core/GameObject.h"
#include "tests/player/InteractionFixture.h"

namespace {

using interact_test::InteractionWorld;
using State = CorpsePropertiesScript::BodyState;

struct BodyPulling : InteractionWorld {
  // Looks the head up by its path under the body, so it gives null once the head hangs on the hand
  // and finds it again after a drop. The tests use this to tell a pulled body from a lying one.
  hv::Transform* head(hv::GameObject* body) { return body->transform().find(InteractionScript::corpseTransformHeadString); }
  hv::Transform* hand() { return &equip->hand->transform(); }
  // The key held on whatever is offered, for a little longer than the hold.
  void holdFor(int quarters = 6) {
    holdInteraction(true);
    quarterSeconds(quarters);
    holdInteraction(false);
    quarterSeconds(1);
  }
};

TEST_F(BodyPulling, holding_the_key_on_a_body_takes_its_head_into_the_hand) {
  giveModel();
  hv::GameObject* b = body("Ines", 1.0f, State::Dead);
  // The body starts out marked as hidden in a locker, so that the pull has a mark to clear.
  b->getComponent<CorpsePropertiesScript>()->lockerStruct = {true, 4};
  quarterSeconds(2);
  ASSERT_EQ(hands->popUpText, hands->pullLStr);
  holdFor();
  ASSERT_TRUE(hands->isPullingACorpse);
  EXPECT_EQ(head(b), nullptr) << "the head left its bone chain";
  hv::Transform* held = hands->pulledCorpse->transform().parent();
  EXPECT_EQ(held, hand());
  // The angle is local, measured against the hand that is now the parent, so the player's own
  // turning does not enter into it.
  EXPECT_NEAR(hands->pulledCorpse->transform().localEulerAngles().z, 120.0f, 0.01f);
  EXPECT_EQ(hands->GetPulledCorpse(), b);
  EXPECT_FALSE(b->getComponent<CorpsePropertiesScript>()->lockerStruct.isHidden) << "a pulled body is in no locker";
  EXPECT_TRUE(hands->IsBusy());
}

TEST_F(BodyPulling, a_body_whose_ragdoll_lacks_the_head_or_a_player_without_a_model_pulls_nothing) {
  // Two refusals are kept apart: this body lacks only the head while the model is there, and the
  // later one is whole while the model is gone.
  hv::GameObject* headless = body("NoHead", 1.0f, State::Dead, false);
  giveModel();
  hands->PullCorpse(headless->transform());
  EXPECT_FALSE(hands->isPullingACorpse);
  EXPECT_FALSE(hands->pulledCorpseRoot.alive());

  hv::GameObject* whole = body("Whole", 1.0f, State::Dead);
  w.engine.destroy(hub->instantiatedPlayerModel.live());
  quarterSeconds(1);
  hands->PullCorpse(whole->transform());
  EXPECT_FALSE(hands->isPullingACorpse);
  EXPECT_NE(head(whole), nullptr);
}

// A spot counts as in reach only closer than 2 m; at exactly 2 m the drop is offered.
struct ReachRow {
  float distance;
  bool hideOffered;
};
// Each row runs in a fresh world, with a body already in the hand and one spot at the given
// distance.
struct SpotReach : BodyPulling, ::testing::WithParamInterface<ReachRow> {};

TEST_P(SpotReach, a_spot_offers_the_hide_only_when_closer_than_two_metres) {
  pulledBody("Ines");
  put<LimitedHidingSpot>("Cupboard", GetParam().distance, "CorpseHidingSpot");
  quarterSeconds(1);
  EXPECT_EQ(hands->popUpText, GetParam().hideOffered ? hands->hideCorpseLStr : hands->dropLStr);
  // The same offer is read twice: first as the desktop prompt text, then as the button after
  // switching to the phone.
  handheld();
  quarterSeconds(1);
  EXPECT_EQ(button(), GetParam().hideOffered ? InteractionScript::ButtonType::HideCorpse : InteractionScript::ButtonType::CorpseInteract);
}

// The rows 1.99 and 2.0 sit on either side of the limit, so turning the strict comparison into one
// that includes 2 m fails here.
INSTANTIATE_TEST_SUITE_P(Distances, SpotReach, ::testing::Values(ReachRow{1.0f, true}, ReachRow{1.99f, true}, ReachRow{2.0f, false}, ReachRow{3.0f, false}));

TEST_F(BodyPulling, the_held_key_drops_the_body_where_it_hangs_and_its_head_goes_back_on_its_bone) {
  giveModel();
  hv::GameObject* b = body("Ines", 1.0f, State::Dead);
  quarterSeconds(2);
  // The hold that took the body is spent: held on, it drops nothing; a hold of its own does.
  holdInteraction(true);
  // Three seconds are twice the usual 1.5 s hold, time enough for a second action if the key could
  // trigger one without being released.
  quarterSeconds(12);
  ASSERT_TRUE(hands->isPullingACorpse);
  // The bone is noted while the body is still pulled, because the drop must put the head back
  // under this very object and not just anywhere on the body.
  hv::GameObject* neck = hands->pulledCorpseHeadParent.live();
  holdInteraction(false);
  quarterSeconds(1);
  EXPECT_EQ(hands->popUpText, hands->dropLStr);
  holdFor();
  EXPECT_FALSE(hands->isPullingACorpse);
  ASSERT_NE(head(b), nullptr);
  EXPECT_EQ(head(b)->parent(), &neck->transform());
  EXPECT_FALSE(hands->pulledCorpseRoot.alive());
  EXPECT_TRUE(b->activeInHierarchy()) << "a dropped body keeps lying there";
}

TEST_F(BodyPulling, letting_go_with_nothing_pulled_changes_nothing) {
  giveModel();
  hv::GameObject* b = body("Ines", 1.0f, State::Dead);
  // Both ways of letting go run with nothing in the hand and must leave the head on the lying
  // body.
  hands->DropCorpse();
  hands->KnockedOut();
  EXPECT_FALSE(hands->isPullingACorpse);
  EXPECT_NE(head(b), nullptr);
  EXPECT_FALSE(hands->pulledCorpse.alive());
  EXPECT_EQ(hands->GetCurrentPulledCorpse(), nullptr);
}

TEST_F(BodyPulling, a_knock_out_or_an_arrest_lets_go_of_the_pulled_body) {
  hv::GameObject* b = pulledBody("Ines");
  // The call alone must release the body, with no key held and no button pressed.
  hands->Apprehended();
  EXPECT_FALSE(hands->isPullingACorpse);
  EXPECT_NE(head(b), nullptr);
}

}  // namespace
