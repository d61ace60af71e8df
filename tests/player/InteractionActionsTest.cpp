/*
 * Checks the path from what lies in reach to the action that runs. The nearest target's kind
 * decides the prompt or phone button; holding the key or pressing the button then runs the action,
 * and its effect is read from the fixture's records, such as talkedTo, attacked and sleeps, or
 * from the state of the hands. Tests step after placing or destroying a target so that the search
 * catches up. Towards the end, one table of button types is driven through both the phone button
 * and the key, so both routes must meet the same expected effects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "player/ConditionalInteractableObject.h"
#include "player/Corpse.h"
#include "crime/LimitedHidingSpot.h"
#include "player/HomeBed.h"
#include "player/InteractableObject.h"
#include "player/ItemInteractable.h"
#include "player/Shower.h"
#include "player/Sink.h"
#include "tests/player/InteractionFixture.h"

using namespace interact_test;
using BT = InteractionScript::ButtonType;

namespace {

// Counts its uses, so a test can tell an action that ran once from one that repeated or never ran.
struct Lever : InteractableObject {
  int used = 0;
  void OnInteraction() override { used++; }
};
// Like the lever, but offered only while open is true; a test closes it to make the condition
// fail.
struct Hatch : ConditionalInteractableObject {
  bool open = true;
  int used = 0;
  void OnInteraction() override { used++; }
  bool ConditionToInteract() override { return open; }
};

// One row of the table below: arrange puts the scene into the shared world, and what names the row
// in a failure message.
struct ActionCase {
  const char* what;
  std::function<void(InteractionWorld&)> arrange;
  BT expected;
};

// All rows run one after another in a single world, which keeps the table short but makes the
// cleanup after each row part of the test.
TEST_F(InteractionWorld, the_kind_of_the_nearest_interactable_decides_the_phone_button) {
  handheld();
  auto npc = [](InteractionWorld& t, int id, bool senpai = false) {
    auto* n = t.put("Npc", 1.0f);
    n->view.npcId = id;
    n->view.isSenpai = senpai;
  };
  // Puts the tool into the hand, not just the bag: tools that cannot be stored go to slot 4,
  // others to slot 0, and that slot is then highlighted.
  auto arm = [](InteractionWorld& t, const char* tool) {
    int slot = t.tool(tool)->toolSize == ToolScript::ToolSize::NotStoreable ? 4 : 0;
    t.give(slot, tool);
    t.hands->HighlightSlot(slot);
  };
  // The rows capture the two helpers above by reference, which holds because the table is used up
  // before this test returns. Pairs of rows differ in one condition, such as armed or unarmed, so
  // a failure points to that condition.
  const std::vector<ActionCase> cases = {
      {"an unarmed player talks", [&](InteractionWorld& t) { npc(t, 3); }, BT::Interact},
      {"never the senpai", [&](InteractionWorld& t) { npc(t, 3, true); }, BT::None},
      {"never the senpai, even armed", [&](InteractionWorld& t) { arm(t, "Knife"); npc(t, 3, true); }, BT::None},
      {"armed: attack", [&](InteractionWorld& t) { arm(t, "Knife"); npc(t, 3); }, BT::Attack},
      {"the syringe counts as armed", [&](InteractionWorld& t) { arm(t, "Syringe"); npc(t, 3); }, BT::Attack},
      {"a harmless tool does not", [&](InteractionWorld& t) { arm(t, "Bucket"); npc(t, 3); }, BT::Interact},
      {"nor does the mop", [&](InteractionWorld& t) { arm(t, "Mop"); t.hands->isHoldingAMop = false; npc(t, 3); }, BT::Interact},
      {"NPC 50 armed: nothing", [&](InteractionWorld& t) { arm(t, "Knife"); npc(t, 50); }, BT::None},
      {"NPC 36 armed: nothing", [&](InteractionWorld& t) { arm(t, "Knife"); npc(t, 36); }, BT::None},
      {"NPC 50 unarmed: talk", [&](InteractionWorld& t) { npc(t, 50); }, BT::Interact},
      {"holding the mop offers no talk", [&](InteractionWorld& t) { arm(t, "Mop"); npc(t, 3); }, BT::Mop},
      {"an item", [](InteractionWorld& t) { t.put<ItemInteractable>("Key", 1.0f, "Item"); }, BT::PickUpItem},
      {"a tool", [](InteractionWorld& t) { t.lyingTool("Knife", 1.0f); }, BT::PickUpTool},
      {"a body", [](InteractionWorld& t) { t.put<Corpse>("Body", 1.0f, "Corpse"); }, BT::CorpseInteract},
      {"a desk while classes can be attended",
       [](InteractionWorld& t) {
         // This flag is the only difference from the next desk row, which expects no offer.
         t.hands->canAttendClasses = true;
         t.put<TestDesk>("Desk", 1.0f, "PlayerDesk");
       },
       BT::Sit},
      {"a desk otherwise", [](InteractionWorld& t) { t.put<TestDesk>("Desk", 1.0f, "PlayerDesk"); }, BT::None},
      {"a door", [](InteractionWorld& t) { t.put<TestDoor>("Door", 1.0f, "Door"); }, BT::Door},
      {"the shower with blood on the clothes",
       [](InteractionWorld& t) {
         // One step of blood is enough for the shower to be offered; with clean clothes it is not.
         t.setBlood(1);
         t.put<Shower>("Shower", 1.0f, "Shower");
       },
       BT::Shower},
      {"the shower with clean clothes", [](InteractionWorld& t) { t.put<Shower>("Shower", 1.0f, "Shower"); }, BT::None},
      {"the sink with a bloody tool in hand",
       [](InteractionWorld& t) {
         // The third argument makes the knife bloody. The tool also has to be highlighted, since
         // the sink looks at what is in the hand.
         t.give(0, "Knife", true);
         t.hands->HighlightSlot(0);
         t.put<Sink>("Sink", 1.0f, "Sink");
       },
       BT::FillBottle},
      {"the sink with a clean tool",
       [&](InteractionWorld& t) {
         // The knife is armed here without blood, so the sink has nothing to wash and no button
         // appears.
         arm(t, "Knife");
         t.put<Sink>("Sink", 1.0f, "Sink");
       },
       BT::None},
      {"the bed in the evening",
       [](InteractionWorld& t) {
         t.setEvening(true);
         t.put<HomeBed>("Bed", 1.0f, "Bed");
       },
       BT::Sleep},
      {"the bed in the morning", [](InteractionWorld& t) { t.put<HomeBed>("Bed", 1.0f, "Bed"); }, BT::None},
      {"an interactable object", [](InteractionWorld& t) { t.put<Lever>("Lever", 1.0f, "InteractableTriggerable"); },
       BT::InteractionObject},
      {"a conditional object whose condition holds",
       [](InteractionWorld& t) { t.put<Hatch>("Hatch", 1.0f, "InteractableTriggerable"); }, BT::ConditionalInteractionObject},
      {"a conditional object whose condition fails",
       [](InteractionWorld& t) { t.put<Hatch>("Hatch", 1.0f, "InteractableTriggerable")->open = false; }, BT::None},
  };
  for (const auto& c : cases) {
    c.arrange(*this);
    // The search does not answer in the frame a target appears, so a few steps pass before the
    // button is read.
    w.step(3);
    EXPECT_EQ(button(), c.expected) << c.what;
    // Clean up for the next case.
    for (auto* f : w.engine.findObjectsOfType<FakeCollider>()) w.engine.destroy(&f->gameObject());
    // Without this the knife of one row would turn the next NPC from talk into attack.
    hands->RemoveAllTools();
    hands->canAttendClasses = false;
    setBlood(0);
    // The time of day is put back only if a hub exists, as not every row brings one in.
    if (hub) setEvening(false);
    w.step(2);
    // An assert rather than an expect: anything left in reach would falsify every row after this
    // one.
    ASSERT_EQ(button(), BT::None) << c.what;
  }
}

TEST_F(InteractionWorld, desktop_shows_the_prompt_text_at_the_target_and_no_phone_button) {
  auto* tool = lyingTool("Katana", 1.5f);
  w.step(3);
  EXPECT_TRUE(hands->pickUpPopUpShown);
  EXPECT_EQ(hands->popUpText, "Katana");
  // The prompt has to hang at the tool itself, 1.5 m away, and not at the player.
  EXPECT_FLOAT_EQ(hands->popUpTarget.z, tool->transform().position().z);
  EXPECT_EQ(button(), BT::None) << "no phone button on a desktop";
  w.engine.destroy(&tool->gameObject());
  w.step(2);
  EXPECT_FALSE(hands->pickUpPopUpShown);
}

TEST_F(InteractionWorld, the_phone_button_follows_the_kind_in_reach_and_goes_with_it) {
  handheld();
  EXPECT_EQ(button(), BT::None);
  auto* npc = put("Npc", 1.0f);
  w.step(4);
  EXPECT_EQ(button(), BT::Interact);
  w.engine.destroy(&npc->gameObject());
  w.step(2);
  EXPECT_EQ(button(), BT::None);
}

// ---- what the hold does --------------------------------------------------------------------------

struct AfterHold : InteractionWorld {
  // Two steps let the search settle on the target before the key goes down. The key is held for
  // 1.25 s and a further quarter second passes after its release, so the action has run by the
  // time the caller checks.
  void hold() {
    w.step(2);
    holdInteraction(true);
    quarterSeconds(5);
    holdInteraction(false);
    quarterSeconds(1);
  }
};

TEST_F(AfterHold, talking_waits_for_an_npc_that_may_be_disturbed) {
  struct Case {
    const char* what;
    NpcView view;
    bool talks;
  };
  // The view's values are, in order, the id, senpai, spooked, whether a schedule entry is in
  // force, and that entry's bar on talking. The second row sets the bar without an entry and still
  // talks, so the bar counts only together with an entry; being spooked refuses either way.
  const std::vector<Case> cases = {
      {"free", {3, false, false, true, false}, true},
      {"no schedule entry in force", {3, false, false, false, true}, true},
      {"spooked", {3, false, true, true, false}, false},
      {"spooked without an entry", {3, false, true, false, false}, false},
      {"its entry forbids talking", {3, false, false, true, true}, false},
  };
  for (const auto& c : cases) {
    // The records are emptied for each row, because the checks below count one row's calls and
    // hints only.
    talkedTo.clear();
    hints.clear();
    auto* n = put("Npc", 1.0f);
    n->view = c.view;
    hold();
    EXPECT_EQ(talkedTo.size(), c.talks ? 1u : 0u) << c.what;
    // A refusal is not silent: it must show exactly one hint, and a talk must show none.
    EXPECT_EQ(hints, c.talks ? std::vector<HintText>{} : std::vector<HintText>{HintText::NPCCantTalk}) << c.what;
    w.engine.destroy(&n->gameObject());
    w.step(2);
  }
}

TEST_F(AfterHold, the_phone_talk_button_applies_the_same_test_as_the_key) {
  handheld();
  struct Case {
    const char* what;
    NpcView view;
    bool talks;
  };
  const std::vector<Case> cases = {
      {"free", {3, false, false, true, false}, true},
      {"spooked", {3, false, true, true, false}, false},
      {"its entry forbids talking", {3, false, false, true, true}, false},
  };
  for (const auto& c : cases) {
    talkedTo.clear();
    hints.clear();
    auto* n = put("Npc", 1.0f);
    n->view = c.view;
    w.step(3);
    ASSERT_EQ(button(), BT::Interact);
    // Button 0 is Interact. The call acts at once, without the hold time the key needs, so the
    // check on the NPC has to sit in the action and not in the key handling.
    hands->OnActionButtonHeldAndroid(0);
    EXPECT_EQ(talkedTo.size(), c.talks ? 1u : 0u) << c.what;
    EXPECT_EQ(hints.size(), c.talks ? 0u : 1u) << c.what;
    w.engine.destroy(&n->gameObject());
    w.step(2);
  }
}

TEST_F(AfterHold, a_wall_between_stops_talk_and_attack_but_the_target_itself_does_not) {
  player->transform().setPosition({0, 0, 0});
  auto* n = put("Npc", 0, "NPC", 1.5f);  // 1.5 m to the side along x
  // Walls are given as distances from the player. The ray to an NPC 1.5 m away is 1.4 m long, so a
  // wall at 0.75 is hit and one at 1.45 lies beyond its end.
  walls = {0.75f};
  hold();
  EXPECT_TRUE(talkedTo.empty());
  ASSERT_FALSE(rays.empty());
  EXPECT_FLOAT_EQ(rays.back().origin.y, 0.5f);
  EXPECT_NEAR(rays.back().length, 1.4f, 1e-5);
  EXPECT_NEAR(rays.back().direction.x, 1.0f, 1e-5);

  // A wall in the last 0.1 m is the target's own surface.
  walls = {1.45f};
  hold();
  EXPECT_EQ(talkedTo.size(), 1u);

  // The wall goes back between them, so the attack is tried against the same obstacle as the talk.
  walls = {0.75f};
  give(0, "Knife");
  hands->HighlightSlot(0);
  hold();
  EXPECT_TRUE(attacked.empty());
  // With the wall gone the same hold attacks, which shows that the wall and not the knife or the
  // distance stopped it.
  walls.clear();
  hold();
  EXPECT_EQ(attacked.size(), 1u);
  (void)n;
}

TEST_F(AfterHold, each_kind_runs_its_action_and_stands_a_crouching_player_up) {
  auto* lever = put<Lever>("Lever", 1.0f, "InteractableTriggerable");
  // The player crouches first so that the action has something to undo.
  crouch(true);
  hold();
  EXPECT_EQ(lever->used, 1);
  EXPECT_FALSE(crouching());
  w.engine.destroy(&lever->gameObject());
  w.step(2);

  auto* hatch = put<Hatch>("Hatch", 1.0f, "InteractableTriggerable");
  crouch(true);
  // The refusal must come before standing the player up: a press that does nothing may not change
  // the posture either.
  hold();
  EXPECT_EQ(hatch->used, 0) << "a crouching player cannot use a conditional object";
  EXPECT_TRUE(crouching()) << "and is not stood up for it";
  crouch(false);
  hold();
  EXPECT_EQ(hatch->used, 1);
  w.engine.destroy(&hatch->gameObject());
  w.step(2);

  // The bed is offered only in the evening, so the time is set before the hold.
  setEvening(true);
  auto* bed = put<HomeBed>("Bed", 1.0f, "Bed");
  hold();
  EXPECT_EQ(sleeps, 1);
  w.engine.destroy(&bed->gameObject());
  w.step(2);

  auto* door = put<TestDoor>("Door", 1.0f, "Door");
  hold();
  EXPECT_EQ(doorsUsed, (std::vector<hv::GameObject*>{&door->gameObject()}));
}

TEST_F(AfterHold, sitting_at_a_desk_attends_class_and_a_second_sit_stands_up) {
  hands->canAttendClasses = true;
  auto* deskObj = put<TestDesk>("Desk", 1.0f, "PlayerDesk");
  // The desk is turned by 90 degrees so that a player who merely kept the old heading would fail
  // the check below.
  deskObj->transform().setEulerAngles({0, 90, 0});
  hv::Vec3 deskPos = deskObj->transform().position();
  hold();
  EXPECT_TRUE(hands->isSitting);
  EXPECT_EQ(classesAttended, 1);
  // The player is placed half a metre above the desk's own position and takes over its heading.
  EXPECT_NEAR(player->transform().position().y, deskPos.y + 0.5f, 1e-4);
  EXPECT_NEAR(player->transform().eulerAngles().y, 90.0f, 1e-3);
  // The second call is made directly, and with the player already sitting it means standing up
  // instead of another class.
  hands->Sit(&deskObj->gameObject());
  EXPECT_FALSE(hands->isSitting);
}

TEST_F(AfterHold, the_shower_washes_the_clothes_only_within_a_metre) {
  // Two steps of blood show that one wash clears everything instead of taking off a single step.
  setBlood(2);
  auto* far = put<Shower>("Shower", 1.5f, "Shower");
  hold();
  EXPECT_EQ(blood(), 2);
  EXPECT_TRUE(hints.empty());
  // The same shower is moved from 1.5 m to 0.9 m, so distance is the only thing that changes
  // between the two holds.
  far->transform().setPosition(player->transform().position() + hv::Vec3{0, 0, 0.9f});
  hold();
  EXPECT_EQ(blood(), 0);
  EXPECT_EQ(hints, (std::vector<HintText>{HintText::BottleFilled}));
}

TEST_F(AfterHold, the_sink_washes_the_tool_in_hand) {
  // The last two arguments put both blood and fingerprints on the knife, so the test can see that
  // only the blood goes.
  give(0, "Knife", true, true);
  hands->HighlightSlot(0);
  equip->SetBloodLevel(tool("Knife").get(), false);
  put<Sink>("Sink", 1.0f, "Sink");
  hold();
  EXPECT_FALSE(hands->slots[0].isBloody);
  // The blood is kept in two places, the slot's flag and the tool's material, and washing has to
  // clear both.
  EXPECT_FLOAT_EQ(tool("Knife")->toolMaterial->GetFloat("_Dirtiness"), 0.0f);
  EXPECT_TRUE(hands->slots[0].doesHaveFingerprintsOn) << "water takes the blood, not the prints";
}

TEST_F(AfterHold, an_item_goes_into_the_item_list_and_leaves_the_world) {
  auto rat = std::make_shared<ItemScript>();
  rat->itemID = ItemScript::kRatPoisonId;
  rat->itemName = "RatPoison";
  auto* item = put<ItemInteractable>("RatPoison", 1.0f, "Item");
  item->item = rat;
  hold();
  EXPECT_EQ(inventory->items.size(), 1u);
  EXPECT_TRUE(inventory->hasRatPoison);
  EXPECT_TRUE(w.engine.findObjectsOfType<ItemInteractable>().empty());
  // The pick-up of the first item has to finish before the next hold can start another one.
  pickUpEnds();

  auto* watched = put<ItemInteractable>("RatPoison", 1.0f, "Item");
  // Both entries share one item object, so the removal by ID below must take out a single entry
  // and not everything that matches: two become one, and the flag stays set.
  watched->item = rat;
  watched->alertNpcsAroundIfStolen = true;
  hold();
  EXPECT_EQ(inventory->items.size(), 2u);
  inventory->RemoveItemByID(ItemScript::kRatPoisonId);
  EXPECT_EQ(inventory->items.size(), 1u);
  EXPECT_TRUE(inventory->hasRatPoison);
}

// Using one of two rat poisons must leave the second one usable, and the last one used leaves
// none: the flag follows what is in the list, whichever way an entry leaves it.
TEST(PlayerInventory, the_rat_poison_flag_follows_the_count_of_poisons_carried) {
  hvtest::TestWorld w("inventory");
  auto* inventory = w.make("Player")->addComponent<PlayerInventory>();
  auto poison = [] {
    auto p = std::make_shared<ItemScript>();
    p->itemID = ItemScript::kRatPoisonId;
    p->itemName = "RatPoison";
    return p;
  };
  auto key = std::make_shared<ItemScript>();
  key->itemID = 12;
  // Two separate objects with the same ID, so that removing one by pointer can be told from
  // removing by ID.
  auto first = poison(), second = poison();
  inventory->AddItem(first);
  inventory->AddItem(key);
  inventory->AddItem(second);
  ASSERT_TRUE(inventory->hasRatPoison);

  inventory->RemoveItem(first);
  EXPECT_TRUE(inventory->hasRatPoison) << "the second poison is still carried";
  EXPECT_TRUE(inventory->HasItem(ItemScript::kRatPoisonId));
  // Removing something that is no poison must not touch the flag.
  inventory->RemoveItem(key);
  EXPECT_TRUE(inventory->hasRatPoison);
  // Removing by ID goes through a different method than the removals above, and has to bring the
  // flag up to date just the same.
  inventory->RemoveItemByID(ItemScript::kRatPoisonId);
  EXPECT_FALSE(inventory->hasRatPoison);
  EXPECT_TRUE(inventory->items.empty());
  // Removing what is not carried changes nothing.
  inventory->RemoveItem(second);
  EXPECT_FALSE(inventory->hasRatPoison);
  // The flag must also come back after having been cleared, not only on the first poison ever
  // added.
  inventory->AddItem(poison());
  EXPECT_TRUE(inventory->hasRatPoison);
}

TEST_F(InteractionWorld, phone_buttons_act_at_once_on_the_target_in_reach) {
  handheld();
  auto* n = put("Npc", 1.0f);
  w.step(3);
  // The knife is given but not highlighted by this test, and button 3, Attack, is pressed without
  // waiting for the search to offer it.
  give(0, "Knife");
  hands->OnActionButtonHeldAndroid(3);
  EXPECT_EQ(attacked, (std::vector<hv::GameObject*>{&n->gameObject()}));
  // Numbers outside the button types, above and below, must be ignored; the attack count stays at
  // one.
  hands->OnActionButtonHeldAndroid(99);
  hands->OnActionButtonHeldAndroid(-1);
  EXPECT_EQ(attacked.size(), 1u);
  w.engine.destroy(&n->gameObject());
  w.step(2);

  auto* t = lyingTool("Crowbar", 1.0f);
  w.step(3);
  // Button 2 picks up the tool. The check accepts either of the first two slots, as the knife
  // already takes up room.
  hands->OnActionButtonHeldAndroid(2);
  w.step();
  EXPECT_TRUE(hands->slots[1].DoesContainSpecificItem(ToolScript::kCrowbarId) ||
              hands->slots[0].DoesContainSpecificItem(ToolScript::kCrowbarId));
  (void)t;

  setEvening(true);
  // Button 10 is Sleep. No bed is put down in this test, so the button acts without a target.
  hands->OnActionButtonHeldAndroid(10);
  EXPECT_EQ(sleeps, 1);
}

TEST_F(InteractionWorld, being_busy_and_knock_outs) {
  EXPECT_FALSE(hands->IsBusy());
  // While the special action runs the hands are busy and the search is suspended, so the NPC
  // placed next is not offered until the action ends.
  hands->PerformSpecialAction(true, true);
  EXPECT_TRUE(hands->IsBusy());
  put("Npc", 1.0f);
  w.step(3);
  EXPECT_EQ(hands->ClosestInteractableTransform(), nullptr) << "a suspended check offers nothing";
  hands->PerformSpecialAction(false, false);
  w.step(3);
  EXPECT_TRUE(hands->ClosestInteractableTransform());

  // The knife is in the hand first, so that the knock-out has a weapon to take away.
  give(0, "Knife");
  hands->HighlightSlot(0);
  ASSERT_TRUE(hands->isHoldingAWeapon);
  // Leaving school is tested before the real knock-out, because isKnocked stays set afterwards and
  // would hide a failure.
  theHub().SetLeftSchool(true);
  hands->KnockedOut();
  EXPECT_FALSE(hands->isKnocked) << "nothing once the player has left school";
  theHub().SetLeftSchool(false);
  hands->KnockedOut();
  EXPECT_TRUE(hands->isKnocked);
  EXPECT_TRUE(hands->IsBusy());
  EXPECT_FALSE(hands->isHoldingAWeapon);
  // A knock-out also slows the game to a fifth of its speed, which a later addition to this test
  // would have to allow for when it waits.
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.2f);
}

TEST_F(InteractionWorld, an_incriminating_action_lasts_its_time) {
  hands->DoingIncriminatingAction(0.5f);
  EXPECT_TRUE(hands->isDoingSomethingIllegal);
  // After 0.25 s of the 0.5 s the flag must still stand; after 0.75 s in all it must be gone.
  quarterSeconds(1);
  EXPECT_TRUE(hands->isDoingSomethingIllegal);
  quarterSeconds(2);
  EXPECT_FALSE(hands->isDoingSomethingIllegal);
}

}  // namespace

namespace {

TEST_F(InteractionWorld, noises_at_the_player_carry_the_radius_of_their_kind) {
  player->transform().setPosition({1, 0, 2});
  // Four kinds go in and three noises come out: a footstep is not among the kinds that make one.
  for (const char* kind : {"StrangeSound", "Giggle", "Scream", "Footstep"}) hands->TriggerSound(kind);
  ASSERT_EQ(noises.size(), 3u);
  EXPECT_FLOAT_EQ(noises[0].radius, 10.0f);
  EXPECT_FLOAT_EQ(noises[1].radius, 8.0f);
  EXPECT_FLOAT_EQ(noises[2].radius, 12.0f);
  EXPECT_FLOAT_EQ(noises[2].at.z, 2.0f);
}

TEST_F(InteractionWorld, blood_on_the_clothes_rises_one_step_at_a_time_up_to_high) {
  // The repeated 3 checks the top: a raise at the highest level stays there.
  for (int expected : {1, 2, 3, 3}) {
    hands->RaisePlayerBloodLevel();
    EXPECT_EQ(blood(), expected);
  }
  EXPECT_TRUE(hands->IsSuspicious());
}

}  // namespace

namespace {

TEST(NpcView, an_npc_is_read_through_its_own_component) {
  // The component is used on its own, without a world, since the view is built from its fields
  // alone.
  auto npc = std::make_shared<Interactable>();
  auto def = std::make_shared<NPCScript>();
  def->npcID = 36;
  npc->npc = def;
  NpcView v = *npc->npcView();
  EXPECT_EQ(v.npcId, 36);
  // Without an active path there is no entry to forbid anything, so this NPC may be talked to.
  EXPECT_FALSE(v.hasCurrentEntry);
  EXPECT_FALSE(InteractionScript::NpcMayNotBeDisturbed(v));

  Schedule quiet;
  // With an entry in force, this flag set to true is what makes the check refuse the talk; go by
  // the expectation below, not by the flag's name.
  quiet.canBeDisturbed = true;
  npc->activePath = &quiet;
  // The view is a copy taken at the call, so it has to be read again after each change to the NPC.
  v = *npc->npcView();
  EXPECT_TRUE(v.hasCurrentEntry);
  EXPECT_TRUE(InteractionScript::NpcMayNotBeDisturbed(v));
  // The path is cleared first, so that the refusal below can only come from being spooked.
  npc->activePath = nullptr;
  npc->isSpooked = true;
  npc->isSenpai = true;
  v = *npc->npcView();
  EXPECT_TRUE(v.isSenpai);
  EXPECT_TRUE(InteractionScript::NpcMayNotBeDisturbed(v));
}

}  // namespace

namespace {

// ---- one action per button type ----------------------------------------------------------------

struct ButtonRow {
  BT type;
  // What the action does, as the fixture sees it; none for None.
  const char* effect;
  std::function<void(InteractionWorld&)> arrange;
  // Whether the interaction key's hold offers it (the body's hiding spot, the mop and the gas
  // can run their own prompts).
  bool byKey;
};

// GoogleTest prints a failing parameter through this operator; without it the row would show up as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const ButtonRow& r) { return os << static_cast<int>(r.type) << " " << r.effect; }

// Shared by the phone and the key tests: arrange() sets the scene, the test presses, and ran() is
// compared with expected().
struct ButtonTable : AfterHold, ::testing::WithParamInterface<ButtonRow> {
  Lever* lever = nullptr;
  Hatch* hatch = nullptr;
  int bloodBefore = 0;
  bool toolBloodyBefore = false;

  // Has to run before the press, since the blood values noted here are what ran() compares
  // against. The two lookups give null in rows without a lever or hatch, and ran() allows for
  // that.
  void arrange() {
    GetParam().arrange(*this);
    lever = w.engine.findObjectOfType<Lever>();
    hatch = w.engine.findObjectOfType<Hatch>();
    bloodBefore = blood();
    toolBloodyBefore = hands->slots[0].isBloody;
  }
  // Every action the fixture saw run.
  std::set<std::string> ran() {
    // Collects every effect instead of only the expected one. Comparing whole sets also catches a
    // button that runs a second action on top of its own.
    std::set<std::string> r;
    if (!talkedTo.empty()) r.insert("talk");
    if (!inventory->items.empty()) r.insert("pick up the item");
    // Only the crowbar counts as picked up, because other rows hand the player a knife while
    // arranging.
    if (hands->DoesHaveSpecificWeapon(ToolScript::kCrowbarId)) r.insert("pick up the tool");
    if (!attacked.empty()) r.insert("attack");
    if (hands->isSitting) r.insert("sit");
    if (!doorsUsed.empty()) r.insert("use the door");
    // Needs blood before and none after, so a knife that was clean from the start does not pass as
    // washed.
    if (toolBloodyBefore && !hands->slots[0].isBloody) r.insert("wash the tool");
    if (hands->isPullingACorpse) r.insert("pull the body");
    if (bloodBefore > 0 && blood() == 0) r.insert("shower");
    // The spot exists in one row only, and it counts as used once a body is inside.
    if (auto* spot = w.engine.findObjectOfType<LimitedHidingSpot>(); spot && spot->corpseCount > 0) r.insert("hide the body");
    if (sleeps > 0) r.insert("sleep");
    if (lever && lever->used > 0) r.insert("use the object");
    // The timer at zero marks the restart. It must stand at another value in the other rows, or
    // their sets would hold one effect too many.
    if (hands->mopProcessTimer == 0) r.insert("restart the continuous action");
    if (hatch && hatch->used > 0) r.insert("use the conditional object");
    return r;
  }
  std::set<std::string> expected() const {
    // An empty effect means that nothing at all may run, which is an empty set and not a set
    // holding an empty string.
    if (!*GetParam().effect) return {};
    return {GetParam().effect};
  }
};

// For rows whose button needs nothing in reach.
void nothing(InteractionWorld&) {}

// One row per button type, in the order of the type's values. The None row deliberately has an
// open hatch in reach, so a press that fell through to the conditional object would show. The Mop
// and GasCan rows share one effect, as both restart the same timer.
const ButtonRow kButtonRows[] = {
    {BT::Interact, "talk", [](InteractionWorld& t) { t.put("Npc", 1.0f); }, true},
    {BT::PickUpItem, "pick up the item",
     [](InteractionWorld& t) { t.put<ItemInteractable>("Key", 1.0f, "Item")->item = std::make_shared<ItemScript>(); }, true},
    {BT::PickUpTool, "pick up the tool", [](InteractionWorld& t) { t.lyingTool("Crowbar", 1.0f); }, true},
    {BT::Attack, "attack",
     [](InteractionWorld& t) {
       t.give(0, "Knife");
       t.hands->HighlightSlot(0);
       t.put("Npc", 1.0f);
     },
     true},
    {BT::Sit, "sit",
     [](InteractionWorld& t) {
       // The desk is offered only with this flag set.
       t.hands->canAttendClasses = true;
       t.put<TestDesk>("Desk", 1.0f, "PlayerDesk");
     },
     true},
    {BT::Door, "use the door", [](InteractionWorld& t) { t.put<TestDoor>("Door", 1.0f, "Door"); }, true},
    {BT::FillBottle, "wash the tool",
     [](InteractionWorld& t) {
       // The knife is both bloody and highlighted: the sink is offered only for a bloody tool in
       // hand.
       t.give(0, "Knife", true);
       t.hands->HighlightSlot(0);
       t.put<Sink>("Sink", 1.0f, "Sink");
     },
     true},
    {BT::CorpseInteract, "pull the body",
     [](InteractionWorld& t) {
       // A body is pulled into the hand of the player's model, so without the model this row would
       // do nothing.
       t.giveModel();
       t.body("Body", 1.0f, CorpsePropertiesScript::BodyState::Dead);
     },
     true},
    {BT::Shower, "shower",
     [](InteractionWorld& t) {
       t.setBlood(2);
       // At 0.9 m and not the usual 1 m, because the shower washes only within a metre.
       t.put<Shower>("Shower", 0.9f, "Shower");
     },
     true},
    {BT::HideCorpse, "hide the body",
     [](InteractionWorld& t) {
       // The body is already in the hand at the start. Since "hide the body" is the only effect
       // expected, hiding it must also end the pull.
       t.pulledBody("Body");
       // The spot is given room for two, so it is not full when the body goes in.
       t.put<LimitedHidingSpot>("Cupboard", 1.0f, "CorpseHidingSpot")->maxCorpseCount = 2;
     },
     false},
    {BT::Sleep, "sleep",
     [](InteractionWorld& t) {
       t.setEvening(true);
       t.put<HomeBed>("Bed", 1.0f, "Bed");
     },
     true},
    {BT::InteractionObject, "use the object", [](InteractionWorld& t) { t.put<Lever>("Lever", 1.0f, "InteractableTriggerable"); }, true},
    {BT::Mop, "restart the continuous action", nothing, false},
    {BT::None, "", [](InteractionWorld& t) { t.put<Hatch>("Hatch", 1.0f, "InteractableTriggerable"); }, false},
    {BT::ConditionalInteractionObject, "use the conditional object",
     [](InteractionWorld& t) { t.put<Hatch>("Hatch", 1.0f, "InteractableTriggerable"); }, true},
    {BT::GasCan, "restart the continuous action", nothing, false},
};

TEST(ButtonTableRows, every_button_type_has_one_row_in_its_order) {
  // The count is asserted first: a type added without a row, or a row too many, stops the test
  // before positions are compared.
  ASSERT_EQ(std::size(kButtonRows), static_cast<std::size_t>(InteractionScript::kButtonTypeCount));
  for (std::size_t i = 0; i < std::size(kButtonRows); ++i) EXPECT_EQ(static_cast<std::size_t>(kButtonRows[i].type), i);
}

TEST_P(ButtonTable, the_phone_button_of_a_type_runs_the_action_the_type_names) {
  handheld();
  arrange();
  w.step(3);
  // Only where the search offers the type can the shown button be checked; the other rows press
  // theirs without an offer.
  if (GetParam().byKey) ASSERT_EQ(button(), GetParam().type) << "the button shown is the one pressed";
  hands->OnActionButtonHeldAndroid(static_cast<int>(GetParam().type));
  w.step();
  EXPECT_EQ(ran(), expected());
}

// The rows the search offers to the key.
struct KeyTable : ButtonTable {};
// Filters the one table instead of keeping a second, so the phone and the key stay bound to the
// same arrangement and effect. Of the sixteen rows, twelve remain; HideCorpse, Mop, None and
// GasCan drop out.
std::vector<ButtonRow> keyRows() {
  std::vector<ButtonRow> rows;
  for (const ButtonRow& r : kButtonRows)
    if (r.byKey) rows.push_back(r);
  return rows;
}

TEST_P(KeyTable, the_key_held_on_a_target_runs_the_action_of_its_type) {
  arrange();
  hold();
  // The key is never told a type, so a wrong choice by the search shows up here as a wrong effect.
  EXPECT_EQ(ran(), expected());
}

// KeyTable inherits the fixture but not the tests of ButtonTable, so each suite needs an
// instantiation of its own.
INSTANTIATE_TEST_SUITE_P(EveryButtonType, ButtonTable, ::testing::ValuesIn(kButtonRows));
INSTANTIATE_TEST_SUITE_P(EveryOfferedType, KeyTable, ::testing::ValuesIn(keyRows()));

}  // namespace
