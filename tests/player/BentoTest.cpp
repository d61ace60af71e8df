// The lunch box a student puts down: offered to the player with rat poison at hand, poisoned once.
#include <gtest/gtest.h>

#include "player/BentoScript.h"
#include "player/ItemScript.h"
#include "tests/player/InteractionFixture.h"

namespace {

using interact_test::InteractionWorld;
using BT = InteractionScript::ButtonType;

// A world with lunches to poison, driven through the interaction key as a player would, apart from
// one direct call on the last lunch.
struct Lunches : InteractionWorld {
  static ItemRef poison() {
    auto p = std::make_shared<ItemScript>();
    p->itemID = ItemScript::kRatPoisonId;
    p->itemName = "RatPoison";
    return p;
  }
  BentoScript* lunch(const std::string& name, float x = 0) { return put<BentoScript>(name, 1.0f, "InteractableTriggerable", x); }
  // Two steps let the search find the lunch before the key goes down. The key stays down for 1.25
  // s and is then up for a quarter second, so on return the poisoning has begun but is not over.
  void hold() {
    w.step(2);
    holdInteraction(true);
    quarterSeconds(5);
    holdInteraction(false);
    quarterSeconds(1);
  }
  // The poisoning takes three seconds before the hands are back.
  void poisoningEnds() { quarterSeconds(13); }
};

TEST_F(Lunches, two_rat_poisons_spoil_two_lunches_and_a_spoiled_lunch_is_never_offered_again) {
  // The phone's action button tells what is offered.
  handheld();
  inventory->AddItem(poison());
  inventory->AddItem(poison());
  BentoScript* first = lunch("FirstLunch");
  w.step(2);
  EXPECT_EQ(button(), BT::ConditionalInteractionObject);
  hold();
  EXPECT_TRUE(first->isSpoiled);
  EXPECT_TRUE(inventory->HasItem(ItemScript::kRatPoisonId)) << "one poison is left";
  poisoningEnds();
  EXPECT_EQ(button(), BT::None) << "the spoiled lunch is not offered though a poison is carried";
  // A poison is still carried here, so only the spoiled state can stop a second poisoning.
  hold();
  EXPECT_TRUE(inventory->HasItem(ItemScript::kRatPoisonId)) << "nothing used up on a spoiled lunch";
  // The first lunch leaves the world so that the next offer can only come from the second.
  w.engine.destroy(&first->gameObject());

  BentoScript* second = lunch("SecondLunch");
  w.step(2);
  EXPECT_EQ(button(), BT::ConditionalInteractionObject);
  hold();
  EXPECT_TRUE(second->isSpoiled);
  EXPECT_FALSE(inventory->HasItem(ItemScript::kRatPoisonId));
  poisoningEnds();
  w.engine.destroy(&second->gameObject());

  BentoScript* third = lunch("ThirdLunch");
  w.step(2);
  EXPECT_EQ(button(), BT::None) << "without poison no lunch is offered";
  // The direct call bypasses the offer, so the script itself has to refuse when no poison is
  // carried.
  third->OnInteraction();
  EXPECT_FALSE(third->isSpoiled);
}

TEST_F(Lunches, poisoning_holds_the_player_looking_armed_for_three_seconds_and_then_gives_the_hands_back) {
  inventory->AddItem(poison());
  lunch("Lunch");
  hold();
  EXPECT_TRUE(tpc->halted);
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  EXPECT_TRUE(hands->disableInteractionCheck);
  EXPECT_TRUE(hands->isHoldingAVisiblyHarmfulWeapon) << "anyone seeing this sees something wrong";
  EXPECT_TRUE(hands->IsBusy());
  // Thirteen quarters are 3.25 s, just past the three seconds of the poisoning.
  poisoningEnds();
  EXPECT_FALSE(tpc->halted);
  EXPECT_FALSE(tpc->isPickingUpItem);
  EXPECT_FALSE(hands->isPerformingASpecialAction);
  EXPECT_FALSE(hands->isHoldingAVisiblyHarmfulWeapon) << "empty hands look harmless again";
}

}  // namespace
