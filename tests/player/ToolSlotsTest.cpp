/*
 * Tests how the player's five tool slots are selected, filled, emptied and shown. Slots 0 and 1
 * can be reached by key or wheel from the start, 2 and 3 need the bag, and 4 holds a big tool
 * carried in the hands. The tests call InteractionScript directly or feed it input through the
 * engine, then read the slots, the equip script's current tool id and the lists the fixture
 * records, such as noises and launches. Tools lying in the world are read after a w.step(), and
 * timed effects are checked shortly before and after they are due. SlotTab adds the on-screen tab
 * to the same world.
 */
#include <gtest/gtest.h>

#include "core/GetHandScript.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "player/DestroyableToolScript.h"
#include "player/PlayerAnimatorLayers.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInventoryManager.h"
#include "tests/player/InteractionFixture.h"

using namespace interact_test;

namespace {

// Turns the slots into names in slot order, with "-" for an empty one, so a whole inventory can be
// compared in one EXPECT_EQ.
std::vector<std::string> slotNames(const InteractionScript& s) {
  std::vector<std::string> r;
  for (const auto& slot : s.slots) r.push_back(slot.tool ? slot.tool->toolName : "-");
  return r;
}
using Names = std::vector<std::string>;

// ---- selection --------------------------------------------------------------------------------------

TEST_F(InteractionWorld, slot_keys_reach_the_bag_slots_only_with_the_bag) {
  hands->SelectSlotFromKey(1);
  EXPECT_EQ(hands->ActiveSlotPublic(), 1);
  // The argument counts from zero, so 2 means the third slot. A slot out of reach is ignored
  // rather than clamped, and the active slot stays as it was.
  hands->SelectSlotFromKey(2);
  EXPECT_EQ(hands->ActiveSlotPublic(), 1) << "no bag, no slot 3";
  EXPECT_EQ(hands->HighestSlotNumber(), 1);
  hands->WearBag(true);
  EXPECT_EQ(hands->HighestSlotNumber(), 3);
  hands->SelectSlotFromKey(3);
  EXPECT_EQ(hands->ActiveSlotPublic(), 3);
  EXPECT_TRUE(hands->slotTabOpen);
  hands->CanInteract = false;
  hands->SelectSlotFromKey(0);
  EXPECT_EQ(hands->ActiveSlotPublic(), 3) << "keys do nothing while interaction is not allowed";
}

TEST_F(InteractionWorld, slot_keys_work_through_the_input_map_and_the_tab_closes_after_three_seconds) {
  // The key is held for one step and released for the next, which makes a single press. Digit2
  // selects slot 1, as slots count from zero.
  dev.setKey(hv::Key::Digit2, true);
  w.step();
  dev.setKey(hv::Key::Digit2, false);
  w.step();
  EXPECT_EQ(hands->ActiveSlotPublic(), 1);
  EXPECT_TRUE(hands->slotTabOpen);
  // Eleven quarters are 2.75 s and the next two make 3.25 s, so the three-second limit falls
  // between the two checks.
  quarterSeconds(11);
  EXPECT_TRUE(hands->slotTabOpen);
  quarterSeconds(2);
  EXPECT_FALSE(hands->slotTabOpen);
}

TEST_F(InteractionWorld, rolling_the_wheel_down_walks_to_the_next_slot_and_up_to_the_previous) {
  struct Case {
    bool bag;
    int from;
    bool down;
    int to;
  };
  // Without the bag only slots 0 and 1 are in the cycle, so both directions lead to the other one.
  // With it the cycle is 0 to 3: down from 3 wraps to 0, up from 0 wraps to 3. Slot 4 is never a
  // stop.
  const std::vector<Case> cases = {
      {false, 0, true, 1}, {false, 1, true, 0}, {false, 0, false, 1}, {false, 1, false, 0},
      {true, 1, true, 2},  {true, 3, true, 0},  {true, 0, false, 3},  {true, 2, false, 1},
  };
  for (const auto& c : cases) {
    hands->WearBag(c.bag);
    hands->HighlightSlot(c.from);
    dev.addScroll({0, c.down ? -120.0f : 120.0f});
    w.step();
    w.step();
    EXPECT_EQ(hands->ActiveSlotPublic(), c.to) << "bag " << c.bag << " from " << c.from << (c.down ? " down" : " up");
  }
}

TEST_F(InteractionWorld, the_wheel_never_reaches_the_bag_slots_without_the_bag) {
  for (int i = 0; i < 6; ++i) {
    hands->SelectNextSlot();
    EXPECT_LE(hands->ActiveSlotPublic(), 1);
  }
  for (int i = 0; i < 6; ++i) {
    hands->SelectPreviousSlot();
    EXPECT_LE(hands->ActiveSlotPublic(), 1);
  }
  // With the lowest slot raised to 1 and no bag, slot 1 is the whole range, so the next slot after
  // 1 is 1 again and not 0.
  hands->lowestSlotNumber = 1;
  hands->HighlightSlot(1);
  hands->SelectNextSlot();
  EXPECT_EQ(hands->ActiveSlotPublic(), 1) << "the wheel wraps to the lowest slot of the scene";
}

TEST_F(InteractionWorld, selecting_a_slot_shows_its_tool_and_sets_the_armed_flags) {
  struct Case {
    const char* tool;
    bool armed, visiblyArmed, mop, gasCan;
  };
  // The two armed flags are separate: the gas can and the flour count as weapons but do not look
  // like one. The syringe and the mop set neither, and the mop has a flag of its own.
  const std::vector<Case> cases = {
      {"Knife", true, true, false, false},     {"Syringe", false, false, false, false},
      {"Mop", false, false, true, false},      {"GasCan", true, false, false, true},
      {"PackOfFlour", true, false, false, false}, {"Katana", true, true, false, false},
  };
  for (const auto& c : cases) {
    hints.clear();
    give(1, c.tool);
    hands->HighlightSlot(1);
    EXPECT_EQ(hands->isHoldingAWeapon, c.armed) << c.tool;
    EXPECT_EQ(hands->isHoldingAVisiblyHarmfulWeapon, c.visiblyArmed) << c.tool;
    EXPECT_EQ(hands->isHoldingAMop, c.mop) << c.tool;
    EXPECT_EQ(hands->isHoldingAGasCan, c.gasCan) << c.tool;
    EXPECT_EQ(equip->currentEquippedToolID, tool(c.tool)->toolID) << c.tool;
    // The hint goes with the weapon flag, not with the visible one, so the gas can and the flour
    // bring it up too. Clearing the list at the top of the loop makes this exactly one hint per
    // tool.
    EXPECT_EQ(hints, c.armed ? std::vector<HintText>{HintText::VisiblyArmed} : std::vector<HintText>{}) << c.tool;
    EXPECT_TRUE(hands->slots[1].slotOutlineWhite);
    EXPECT_FALSE(hands->slots[0].slotOutlineWhite);
    // Slot 0 is empty in this test, so selecting it must take the model away, shown by id -1, and
    // clear the weapon flag before the next tool is given.
    hands->HighlightSlot(0);
    EXPECT_EQ(equip->currentEquippedToolID, -1);
    EXPECT_FALSE(hands->isHoldingAWeapon);
  }
}

TEST_F(InteractionWorld, selecting_marks_fingerprints_unless_gloves_are_worn) {
  give(0, "Knife");
  give(1, "Crowbar");
  hands->HighlightSlot(0);
  EXPECT_TRUE(hands->slots[0].doesHaveFingerprintsOn);
  hands->wearsGloves = true;
  hands->HighlightSlot(1);
  EXPECT_FALSE(hands->slots[1].doesHaveFingerprintsOn);
  hands->HighlightSlot(0);
  EXPECT_TRUE(hands->slots[0].doesHaveFingerprintsOn) << "gloves never wipe prints already on a tool";
}

TEST_F(InteractionWorld, a_saved_active_slot_outside_zero_to_four_falls_back_to_slot_zero) {
  for (int saved : {-1, 5, 99}) {
    hands->HighlightSlot(1);
    hands->SetActiveSlotFromSave(saved);
    EXPECT_EQ(hands->ActiveSlotPublic(), 0) << saved;
    EXPECT_EQ(hands->equippedTool, 0) << saved;
  }
  give(3, "Knife");
  // Slot 3 is accepted although no bag is worn: a saved slot is checked against 0 to 4, not
  // against what keys and wheel can reach.
  hands->SetActiveSlotFromSave(3);
  EXPECT_EQ(hands->ActiveSlotPublic(), 3);
  EXPECT_TRUE(hands->isHoldingAWeapon);
}

// ---- picking up --------------------------------------------------------------------------------------

struct PickUpCase {
  // Printed with each failing check, since the cases share one loop.
  const char* what;
  int active;
  // Pairs of slot number and tool name, put in place before the pick-up; slots not named stay
  // empty.
  std::vector<std::pair<int, const char*>> carried;
  const char* lying;
  // One name for each of the five slots, in the form slotNames returns.
  Names slotsAfter;
  int activeAfter;
  Names droppedAfter;  // tools lying in the world afterwards, by name, sorted
};

TEST_F(InteractionWorld, the_pick_up_matrix) {
  // In the last case the hands are full with the katana while the knife sits in slot 0. A small
  // tool cannot go to slot 4, so the katana is dropped, slot 0 becomes active and the crowbar
  // replaces the knife there, which leaves two tools on the ground.
  const std::vector<PickUpCase> cases = {
      {"into an empty slot", 0, {}, "Knife", {"Knife", "-", "-", "-", "-"}, 0, {}},
      {"a swap drops the old tool", 1, {{1, "Crowbar"}}, "Knife", {"-", "Knife", "-", "-", "-"}, 1, {"Crowbar"}},
      {"a big tool goes to the hands slot", 0, {{0, "Knife"}}, "Katana", {"Knife", "-", "-", "-", "Katana"}, 4, {}},
      {"a big tool replaces the big tool", 4, {{4, "Katana"}}, "Mop", {"-", "-", "-", "-", "Mop"}, 4, {"Katana"}},
      {"a small tool while holding a big one drops both", 4, {{0, "Knife"}, {4, "Katana"}}, "Crowbar",
       {"Crowbar", "-", "-", "-", "-"}, 0, {"Katana", "Knife"}},
  };
  for (const auto& c : cases) {
    // Ends the pick-up of the pass before, then empties the slots and the world. Tools dropped in
    // one case would otherwise be counted in droppedAfter of the next.
    pickUpEnds();
    hands->RemoveAllTools();
    for (auto* t : lyingTools()) w.engine.destroy(&t->gameObject());
    w.step();
    for (auto [slot, name] : c.carried) give(slot, name);
    // Written directly, because HighlightSlot would also mark fingerprints, and can drop a big
    // tool, before the case starts.
    hands->ActiveSlot = c.active;
    auto* t = lyingTool(c.lying, 1.0f);
    // The tool in reach is found during these steps. PickupTool takes no argument, so the ASSERT
    // makes sure that the new tool is the one on offer.
    w.step(2);
    ASSERT_EQ(hands->toolInteractable.get(), t) << c.what;
    hands->PickupTool();
    w.step();
    EXPECT_EQ(slotNames(*hands), c.slotsAfter) << c.what;
    EXPECT_EQ(hands->ActiveSlotPublic(), c.activeAfter) << c.what;
    EXPECT_EQ(hands->fifthSlotVisible, c.activeAfter == 4) << c.what;
    Names dropped;
    for (auto* lying : lyingTools()) dropped.push_back(lying->tool->toolName);
    // Sorting makes the result independent of the order in which lyingTools returns them, so
    // droppedAfter has to be written in alphabetical order.
    std::sort(dropped.begin(), dropped.end());
    EXPECT_EQ(dropped, c.droppedAfter) << c.what;
  }
}

TEST_F(InteractionWorld, a_picked_up_tool_keeps_its_blood_and_fingerprints_gloves_or_not) {
  struct Case {
    bool gloves, lyingPrints, lyingBlood;
    bool prints;
  };
  // Prints end up on the tool if it already had them or if no gloves are worn; only gloves on a
  // tool without prints keep it free of them. Blood is carried over unchanged in each row.
  const std::vector<Case> cases = {
      {false, false, false, true},
      {false, true, true, true},
      {true, false, true, false},
      {true, true, false, true},
  };
  for (const auto& c : cases) {
    pickUpEnds();
    hands->RemoveAllTools();
    hands->wearsGloves = c.gloves;
    auto* t = lyingTool("Knife", 1.0f, c.lyingBlood, c.lyingPrints);
    w.step(2);
    ASSERT_EQ(hands->toolInteractable.get(), t);
    // The counter keeps running across the passes, so each pass checks that it grew by one: a tool
    // taken from the ground stops being evidence there.
    int removedBefore = evidenceRemoved;
    hands->PickupTool();
    w.step();
    EXPECT_EQ(hands->slots[0].doesHaveFingerprintsOn, c.prints) << "gloves " << c.gloves << " prints " << c.lyingPrints;
    EXPECT_EQ(hands->slots[0].isBloody, c.lyingBlood);
    EXPECT_EQ(evidenceRemoved, removedBefore + 1);
    EXPECT_TRUE(lyingTools().empty());
  }
}

TEST_F(InteractionWorld, the_nurse_notices_only_the_syringe) {
  int& nurse = nurseChecks;
  lyingTool("Knife", 1.0f);
  w.step(2);
  hands->PickupTool();
  pickUpEnds();
  EXPECT_EQ(nurse, 0);
  auto* s = lyingTool("Syringe", 1.0f);
  w.step(2);
  ASSERT_EQ(hands->toolInteractable.get(), s);
  hands->PickupTool();
  EXPECT_EQ(nurse, 1);
}

// ---- dropping and throwing -----------------------------------------------------------------------

TEST_F(InteractionWorld, a_dropped_tool_lies_at_the_feet_with_its_state_and_as_evidence_without_a_noise) {
  player->transform().setPosition({2, 1, 3});
  give(0, "Knife", true, true);
  hands->HighlightSlot(0);
  hands->DropTool(0, false);
  w.step();
  auto lying = lyingTools();
  ASSERT_EQ(lying.size(), 1u);
  ToolInteractable* t = lying[0];
  EXPECT_EQ(t->gameObject().name(), "Knife");
  EXPECT_EQ(t->gameObject().tag(), "Tool");
  EXPECT_EQ(t->gameObject().layer(), 14);
  EXPECT_TRUE(t->isBloody);
  EXPECT_TRUE(t->hasPlayersFingerprints);
  EXPECT_FLOAT_EQ(t->dirtiness, 0.5f);
  // The tool is placed 0.9 below the player's position: from y = 1 that gives 0.1.
  EXPECT_NEAR(t->transform().position().y, 0.1f, 1e-5);
  EXPECT_EQ(evidenceAdded, (std::vector<ToolInteractable*>{t}));
  EXPECT_FALSE(hands->slots[0].DoesContainItem());
  // The blood moves to the lying tool and must leave the slot, or the next tool put there would
  // count as bloody.
  EXPECT_FALSE(hands->slots[0].isBloody);
  EXPECT_FALSE(hands->isHoldingAWeapon);
  EXPECT_TRUE(noises.empty());
  EXPECT_TRUE(launches.empty());
}

TEST_F(InteractionWorld, dropping_another_slot_leaves_the_hands_on_the_active_slot) {
  give(0, "Knife");
  give(1, "Crowbar");
  hands->HighlightSlot(0);
  // Emptying a slot that is not active must not touch what describes the active one: the armed
  // flags, toolInform and the equipped model all have to stay with the knife.
  hands->ToolDropTrigger(1);
  EXPECT_FALSE(hands->slots[1].DoesContainItem());
  EXPECT_EQ(hands->ActiveSlotPublic(), 0);
  EXPECT_TRUE(hands->isHoldingAWeapon);
  EXPECT_TRUE(hands->isHoldingAVisiblyHarmfulWeapon);
  ASSERT_TRUE(hands->toolInform);
  EXPECT_EQ(hands->toolInform->toolName, "Knife");
  EXPECT_EQ(equip->currentEquippedToolID, tool("Knife")->toolID);

  // The hands slot dropped from the HUD while a small slot is active.
  give(4, "Katana");
  hands->ToolDropTrigger(4);
  EXPECT_EQ(hands->ActiveSlotPublic(), 0);
  EXPECT_EQ(equip->currentEquippedToolID, tool("Knife")->toolID);
  EXPECT_TRUE(hands->isHoldingAWeapon);
}

TEST_F(InteractionWorld, dropping_the_hands_slot_selects_slot_zero) {
  give(0, "Crowbar");
  give(4, "Katana");
  hands->HighlightSlot(4);
  // Set by hand, so that the false further down can only come from DropTool.
  hands->fifthSlotVisible = true;
  hands->DropTool(4, false);
  EXPECT_EQ(hands->ActiveSlotPublic(), 0);
  EXPECT_FALSE(hands->fifthSlotVisible);
  EXPECT_EQ(equip->currentEquippedToolID, ToolScript::kCrowbarId);
}

TEST_F(InteractionWorld, selecting_a_small_slot_while_holding_a_big_tool_drops_it) {
  give(4, "Mop");
  hands->HighlightSlot(4);
  // Nothing is picked up here: leaving slot 4 for a small slot is enough to drop the big tool,
  // even when the small slot is empty.
  hands->HighlightSlot(1);
  EXPECT_FALSE(hands->slots[4].DoesContainItem());
  EXPECT_EQ(hands->ActiveSlotPublic(), 1);
  w.step();
  ASSERT_EQ(lyingTools().size(), 1u);
  EXPECT_EQ(lyingTools()[0]->tool->toolName, "Mop");
}

TEST_F(InteractionWorld, a_throw_flies_from_the_hand_and_its_landing_makes_a_single_noise) {
  player->transform().setEulerAngles({0, 90, 0});  // facing +x
  give(0, "Knife");
  hands->HighlightSlot(0);
  // The throw layer's weights, as the controller hands them to the model's animator.
  struct ThrowLayer : PlayerAnimator {
    // Refers to the test's own vector, so the record can be read after the animator has been
    // handed over to the controller.
    std::vector<std::pair<int, float>>& layers;
    explicit ThrowLayer(std::vector<std::pair<int, float>>& l) : layers(l) {}
    hv::GameObject* model() const override { return nullptr; }
    void setBool(std::string_view, bool) override {}
    bool getBool(std::string_view) const override { return false; }
    void setTrigger(std::string_view) override {}
    void setLayerWeight(int layer, float weight) override {
      // Other layers are ignored, so weights set for them cannot disturb the comparisons with the
      // whole list.
      if (layer == PlayerAnimatorLayers::kThrow) layers.emplace_back(layer, weight);
    }
    float layerWeight(int) const override { return 0; }
    void crossFadeInFixedTime(std::string_view, float) override {}
    void play(std::string_view) override {}
  };
  std::vector<std::pair<int, float>> layers;
  // Has to be in place before ThrowItem, which raises the layer weight at once.
  tpc->anim = std::make_shared<ThrowLayer>(layers);
  hands->ThrowItem();
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  EXPECT_EQ(layers, (std::vector<std::pair<int, float>>{{PlayerAnimatorLayers::kThrow, 1.0f}}));

  hands->ThrowItemTrigger();  // the animation's throw event
  w.step();
  auto lying = lyingTools();
  ASSERT_EQ(lying.size(), 1u);
  ToolInteractable* t = lying[0];
  hv::Vec3 handPos = equip->hand->transform().position();
  // A thrown tool starts at the hand, unlike a dropped one, which is put at the feet.
  EXPECT_NEAR((t->transform().position() - handPos).length(), 0.0f, 0.05f);
  ASSERT_EQ(launches.size(), 1u);
  // The launch is 6 along the player's facing and 3 upwards. Turned by 90 degrees the facing is
  // +x, hence (6, 3, 0).
  EXPECT_NEAR(launches[0].x, 6.0f, 1e-4);
  EXPECT_NEAR(launches[0].y, 3.0f, 1e-4);
  EXPECT_NEAR(launches[0].z, 0.0f, 1e-4);
  auto* flight = t->gameObject().getComponent<ThrownItemScript>();
  ASSERT_TRUE(flight);

  flight->OnImpact(2.5f);  // a graze
  flight->OnImpact(3.0f);  // not above the threshold
  EXPECT_TRUE(noises.empty());
  // Impacts must be above 3 to count. Of the five, 7, 5 and 9 do, so countOfCollisions is 3, yet
  // there is only one noise: later hits are counted but stay silent.
  flight->OnImpact(7.0f);
  flight->OnImpact(5.0f);
  flight->OnImpact(9.0f);
  ASSERT_EQ(noises.size(), 1u);
  EXPECT_EQ(noises[0].type, "ThrownItem");
  EXPECT_FLOAT_EQ(noises[0].radius, 9.0f);
  EXPECT_EQ(flight->countOfCollisions, 3);

  hands->ThrowItemProcessEnd();
  EXPECT_FALSE(hands->isPerformingASpecialAction);
  // The weight has to return to 0 when the throw ends. The 8 is the throw layer's number, as only
  // that layer is recorded.
  EXPECT_EQ(layers.back(), (std::pair<int, float>{8, 0.0f}));
}

TEST_F(InteractionWorld, a_refused_throw_starts_nothing_and_a_stuck_one_is_cleared_after_three_seconds) {
  hands->ThrowItem();  // empty hands
  EXPECT_FALSE(hands->isPerformingASpecialAction);

  give(0, "Knife");
  hands->HighlightSlot(0);
  hands->PerformSpecialAction(true, false);  // another special action runs
  hands->ThrowItem();
  // Sixteen quarters are 4 s, longer than the three-second safety wait. Had the refused throw
  // started that wait, it would have cleared the flag of the other action by now.
  quarterSeconds(16);
  EXPECT_TRUE(hands->isPerformingASpecialAction) << "a refused throw leaves another action's flag alone";
  hands->PerformSpecialAction(false, false);

  hands->ThrowItem();
  ASSERT_TRUE(hands->isPerformingASpecialAction);
  // The flag still holds at 2.75 s and is gone by 3.25 s.
  quarterSeconds(11);
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  quarterSeconds(2);
  EXPECT_FALSE(hands->isPerformingASpecialAction) << "no end event came: the safety wait clears it";
}

TEST_F(InteractionWorld, the_throw_key_throws_and_the_drop_key_drops_the_active_tool) {
  give(0, "Knife");
  hands->HighlightSlot(0);
  dev.setKey(hv::Key::T, true);
  w.step();
  dev.setKey(hv::Key::T, false);
  EXPECT_TRUE(hands->isPerformingASpecialAction);
  // Ends the throw without the throw event, so the knife is still in slot 0. The tool leaves its
  // slot on ThrowItemTrigger, not on the key press, which is why slot 0 is expected to be full at
  // the end.
  hands->ThrowItemProcessEnd();

  give(1, "Crowbar");
  hands->HighlightSlot(1);
  dev.setKey(hv::Key::G, true);
  w.step();
  dev.setKey(hv::Key::G, false);
  w.step();
  EXPECT_FALSE(hands->slots[1].DoesContainItem());
  EXPECT_TRUE(hands->slots[0].DoesContainItem());
}

// ---- queries and blood ---------------------------------------------------------------------------------

TEST_F(InteractionWorld, slot_queries_for_other_parts) {
  // After the name come blood and fingerprints: the crowbar has only prints, the knife only blood,
  // the katana both. Each query below can thus be traced to one slot.
  give(0, "Crowbar", false, true);
  give(1, "Knife", true, false);
  give(4, "Katana", true, true);
  EXPECT_EQ(hands->DoesHaveHandheldWeapon()->toolName, "Crowbar");
  EXPECT_EQ(hands->DoesHaveSpecificWeapon(ToolScript::kKatanaId)->toolName, "Katana");
  EXPECT_FALSE(hands->DoesHaveSpecificWeapon(ToolScript::kGasCanId));
  EXPECT_TRUE(hands->DoesSlotHaveSpecificWeapon(4, ToolScript::kKatanaId));
  // There is no slot 7; a number out of range answers false instead of reading past the slots.
  EXPECT_FALSE(hands->DoesSlotHaveSpecificWeapon(7, ToolScript::kKatanaId));
  EXPECT_TRUE(hands->DoesHaveBloodyWeapons());
  // Only the katana satisfies this: both marks have to be on the same tool, not spread over the
  // crowbar and the knife.
  EXPECT_TRUE(hands->DoesHaveBloodyWeaponsWithFingerprints());
  EXPECT_TRUE(hands->DoesHaveMetallicItems());
  EXPECT_EQ(hands->GetBloodyWeaponToolInfo()->toolName, "Knife");
  // Set directly because HighlightSlot without gloves would put prints on the knife and make the
  // next check fail.
  hands->ActiveSlot = 1;
  EXPECT_TRUE(hands->IsHoldingABloodyItemWithoutFingerprints());
  hands->ClearSpecificSlot(1, true);
  EXPECT_FALSE(hands->slots[1].DoesContainItem());
  // The search goes by slot order: with the knife gone from slot 1, the katana in slot 4 is the
  // next bloody tool.
  EXPECT_EQ(hands->GetBloodyWeaponToolInfo()->toolName, "Katana");
}

TEST_F(InteractionWorld, blood_on_the_weapon_in_hand) {
  give(0, "Knife");
  hands->HighlightSlot(0);
  hands->SetWeaponBloody();
  EXPECT_TRUE(hands->slots[0].isBloody);
  // Blood is kept twice, as a flag on the slot and as a material value that makes it visible. Both
  // have to change together, here from 0.5 back to 0.
  EXPECT_FLOAT_EQ(tool("Knife")->toolMaterial->GetFloat("_Dirtiness"), 0.5f);
  hands->SetWeaponBloodLevel(false);
  EXPECT_FALSE(hands->slots[0].isBloody);
  EXPECT_FLOAT_EQ(tool("Knife")->toolMaterial->GetFloat("_Dirtiness"), 0.0f);
  equip->SetBloodLevel(nullptr, false);  // nothing for none
}

TEST_F(InteractionWorld, equipping_before_the_hand_models_exist_shows_nothing) {
  auto* g = w.make("Other");
  auto* other = g->addComponent<WeaponEquipScript>();
  // This second component never had its hand models made, so the request must leave the id at -1
  // instead of naming a tool that cannot be shown.
  other->EquipTool(tool("Knife").get(), true);
  EXPECT_EQ(other->currentEquippedToolID, -1);
  EXPECT_EQ(other->GetEquippedTool(), nullptr);
}

}  // namespace

namespace {

TEST_F(InteractionWorld, gloves_follow_the_hand_component_and_a_missing_model_is_logged) {
  {
    // Counts errors only up to the end of this block, which covers the two failing calls: first
    // without a player model, then with a model that lacks GetHandScript. Neither may set
    // wearsGloves.
    hvtest::LogCounter errors(hv::LogLevel::Error);
    hands->OnGlovesWorn();
    EXPECT_FALSE(hands->wearsGloves);
    EXPECT_EQ(errors.last, "Player Model Not Found");
    hv::GameObject* model = w.make("Model", &player->transform());
    theHub().instantiatedPlayerModel = model->ref();
    hands->OnGlovesWorn();
    EXPECT_EQ(errors.last, "Character doesn't have a GetHandScript");
    EXPECT_EQ(errors.count, 2);
    model->addComponent<GetHandScript>()->glovesModel = w.make("Gloves", &model->transform())->ref();
  }
  GetHandScript* hand = hub->instantiatedPlayerModel->getComponent<GetHandScript>();
  hands->OnGlovesWorn();
  EXPECT_TRUE(hands->wearsGloves);
  EXPECT_TRUE(hand->glovesModel->activeSelf());
  give(0, "Knife");
  hands->HighlightSlot(0);
  EXPECT_FALSE(hands->slots[0].doesHaveFingerprintsOn);
  hands->OnGlovesTakenOff();
  EXPECT_FALSE(hands->wearsGloves);
  EXPECT_FALSE(hand->glovesModel->activeSelf());
  ASSERT_EQ(glovesDropped.size(), 1u);
  // The same 0.9 below the player's position as for a dropped tool.
  EXPECT_NEAR(glovesDropped[0].y, player->transform().position().y - 0.9f, 1e-5);
}

TEST_F(InteractionWorld, a_breakable_tool_breaks_on_the_attack_event_and_leaves_the_slot) {
  give(0, "Vase");
  hands->HighlightSlot(0);
  hv::GameObject* model = equip->GetEquippedTool();
  ASSERT_TRUE(model);
  hv::GameObject* intact = w.make("Intact", &model->transform());
  hv::GameObject* pieces = w.make("Pieces", &model->transform());
  // The pieces start hidden under the hand model; breaking swaps the two, hiding the intact object
  // and showing the pieces.
  pieces->setActive(false);
  auto* breakable = model->addComponent<DestroyableToolScript>();
  breakable->intactObject = intact->ref();
  breakable->destroyedObject = pieces->ref();

  give(1, "Knife");
  hands->HighlightSlot(1);
  // The knife's hand model has no DestroyableToolScript, so the call must leave its slot alone.
  hands->DestroyDestroyableTool();  // a knife does not break
  EXPECT_TRUE(hands->slots[1].DoesContainItem());
  hands->HighlightSlot(0);
  // Sent by name through the player object, so renaming the method without changing the string
  // would break this path while direct calls still compile.
  EXPECT_TRUE(player->sendMessage("DestroyDestroyableTool"));
  EXPECT_FALSE(hands->slots[0].DoesContainItem());
  EXPECT_FALSE(hands->isHoldingAWeapon);
  // Detached from the hand model, so the pieces no longer move or hide along with it.
  EXPECT_EQ(pieces->transform().parent(), nullptr);
  EXPECT_TRUE(pieces->activeSelf());
  EXPECT_FALSE(intact->activeSelf());
  // Nineteen quarters are 4.75 s and two more make 5.25 s, on either side of the 5 s limit.
  quarterSeconds(19);
  EXPECT_TRUE(pieces->ref().alive());
  quarterSeconds(2);
  EXPECT_FALSE(pieces->ref().alive()) << "the pieces are cleared after 5 s";
  EXPECT_TRUE(intact->activeSelf()) << "the hand model is whole again for the next vase";
}

}  // namespace

namespace {

struct SlotTab : InteractionWorld {
  ToolInventoryManager* tab = nullptr;
  hv::ClipPlayer* clips = nullptr;
  hv::CanvasGroup* fifth = nullptr;
  hv::Button* third = nullptr;
  hv::GameObject* number = nullptr;

  void build() {
    // Stays open until the end of build, so it spans both the adding of the components and the
    // wiring of the fields that refer to them.
    hv::Engine::AwakeBatch batch(w.engine);
    hv::GameObject* g = w.make("InventoryTab");
    clips = g->addComponent<hv::ClipPlayer>();
    // The clips are chosen by name: the Desktop pair is expected on a desktop, the plain pair on a
    // phone.
    for (const char* n : {"NewInventoryOpen", "NewInventoryClose", "NewInventoryOpenDesktop", "NewInventoryCloseDesktop"}) {
      hv::AnimationClip c;
      c.name = n;
      c.length = 0.3f;
      clips->addClip(c);
    }
    fifth = w.make("FifthSlot", &g->transform())->addComponent<hv::CanvasGroup>();
    third = w.make("Slot3", &g->transform())->addComponent<hv::Button>();
    number = w.make("Number1", &g->transform());
    tab = g->addComponent<ToolInventoryManager>();
    tab->invTabAnimation = clips->self<hv::ClipPlayer>();
    tab->fifthSlotCG = fifth->self<hv::CanvasGroup>();
    tab->slotThreeButton = third->self<hv::Selectable>();
    tab->slotNumbers = {number->ref()};
    // Links the hands to the tab, so that selecting a slot or wearing the bag through hands shows
    // up on it. Without a call to build the tests have no tab.
    hands->inventoryManager = tab->self<ToolInventoryManager>();
  }
};

TEST_F(SlotTab, the_tab_opens_with_the_device_clip_and_closes_three_seconds_later) {
  build();
  w.step();
  EXPECT_EQ(clips->playingClip(), "NewInventoryCloseDesktop");
  EXPECT_TRUE(number->activeSelf());
  hands->SelectSlotFromKey(1);
  EXPECT_TRUE(tab->openState);
  EXPECT_EQ(clips->playingClip(), "NewInventoryOpenDesktop");
  quarterSeconds(11);
  EXPECT_TRUE(tab->openState);
  // The twelfth quarter brings the time to 3 s, and the tab has to be closed by then.
  quarterSeconds(1);
  EXPECT_FALSE(tab->openState);
  EXPECT_EQ(clips->playingClip(), "NewInventoryCloseDesktop");
}

TEST_F(SlotTab, phones_hide_the_slot_numbers_and_use_their_own_clips) {
  // Comes before build, so the tab already starts on a handheld device.
  handheld();
  build();
  w.step();
  EXPECT_FALSE(number->activeSelf());
  tab->ToggleSlotVisibility();
  EXPECT_EQ(clips->playingClip(), "NewInventoryOpen");
}

TEST_F(SlotTab, the_bag_slots_and_the_hands_slot_follow_what_is_carried) {
  build();
  w.step();
  hands->WearBag(false);
  EXPECT_FALSE(third->interactable());
  hands->WearBag(true);
  EXPECT_TRUE(third->interactable());
  // Hides the slot first, so that the alpha of 1 below has to come from picking up the katana.
  tab->SetFifthSlotVisibility(false);
  lyingTool("Katana", 1.0f);
  w.step(2);
  hands->PickupTool();
  // Showing and hiding works through the canvas group. Alpha alone would leave an invisible slot
  // open to input, so the raycast and interactable flags are checked as well.
  EXPECT_FLOAT_EQ(fifth->alpha, 1.0f);
  EXPECT_TRUE(fifth->blocksRaycasts);
  hands->DropTool(4, false);
  EXPECT_FLOAT_EQ(fifth->alpha, 0.0f);
  EXPECT_FALSE(fifth->interactable);
}

}  // namespace
