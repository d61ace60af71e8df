/*
 * Checks the input wrapper in two ways: that its accessors match the named actions of the map one
 * to one, and that two instances on the same engine keep separate enabled states and callbacks.
 * The second test drives the real key state and steps the world, since callbacks are counted as
 * frames are processed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/InputSystem.h"
#include "player/PlayerMovement.h"
#include "support/TestWorld.h"

using namespace hv;

namespace {

using Accessor = InputAction& (PlayerMovement::PlayerMovementMapActions::*)() const;
using M = PlayerMovement::PlayerMovementMapActions;

// The table pairs each accessor with the name its action carries in the map, which can differ from
// the method's name, as with the space in "NPC Vision". A new action needs a row here and a higher
// count below.
TEST(PlayerMovement, every_accessor_reaches_the_action_of_its_name_and_all_34_are_covered) {
  hvtest::TestWorld w{"player-movement"};
  PlayerMovement input(w.engine);
  const std::vector<std::pair<Accessor, const char*>> table = {
      {&M::Move, "Move"}, {&M::Look, "Look"}, {&M::LookMobile, "LookMobile"}, {&M::Pause, "Pause"},
      {&M::Attack, "Attack"}, {&M::Interaction, "Interaction"}, {&M::NPCVision, "NPC Vision"}, {&M::Run, "Run"},
      {&M::Inventory1Slot, "Inventory1Slot"}, {&M::Inventory2Slot, "Inventory2Slot"},
      {&M::Inventory3Slot, "Inventory3Slot"}, {&M::Inventory4Slot, "Inventory4Slot"}, {&M::Screenshot, "Screenshot"},
      {&M::Inventory1SlotDrop, "Inventory1SlotDrop"}, {&M::Inventory2SlotDrop, "Inventory2SlotDrop"},
      {&M::Inventory3SlotDrop, "Inventory3SlotDrop"}, {&M::Inventory4SlotDrop, "Inventory4SlotDrop"},
      {&M::Phone, "Phone"}, {&M::HideCanvas, "HideCanvas"}, {&M::PhonePhoto, "PhonePhoto"},
      {&M::ClosePhone, "ClosePhone"}, {&M::PhoneCamPersp, "PhoneCamPersp"},
      {&M::PhoneCamChangeEmote, "PhoneCamChangeEmote"}, {&M::ChangeWeaponMouseWheelUp, "ChangeWeaponMouseWheelUp"},
      {&M::ChangeWeaponMouseWheelDown, "ChangeWeaponMouseWheelDown"}, {&M::ToggleObjectiveList, "ToggleObjectiveList"},
      {&M::DropItem, "DropItem"}, {&M::GiggleLaugh, "GiggleLaugh"}, {&M::CommandLine, "CommandLine"},
      {&M::Enter, "Enter"}, {&M::OpenCameraStandalone, "OpenCameraStandalone"}, {&M::TakeOffGloves, "TakeOffGloves"},
      {&M::ThrowItem, "ThrowItem"}, {&M::Crouch, "Crouch"},
  };
  const M& map = input.PlayerMovementMap();
  std::set<const InputAction*> seen;
  for (auto& [get, name] : table) {
    InputAction& a = (map.*get)();
    EXPECT_EQ(a.name(), name);
    EXPECT_EQ(&a, map.Get().findAction(name)) << name;
    // Collecting addresses catches two accessors that return the same action, since the set would
    // then end up smaller than 34.
    seen.insert(&a);
  }
  // Equality with the map's own size also shows that no action is left without an accessor.
  EXPECT_EQ(seen.size(), map.Get().actions().size());
  EXPECT_EQ(seen.size(), 34u);
  // Looking actions up does not switch the input on; that takes a call to Enable.
  EXPECT_FALSE(input.enabled());
}

TEST(PlayerMovement, copies_are_independent_in_enabling_and_in_their_callbacks) {
  hvtest::TestWorld w{"player-movement-copies"};
  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  PlayerMovement a(w.engine), b(w.engine);
  int fromA = 0, fromB = 0;
  a.PlayerMovementMap().Phone().onStarted([&](const InputActionContext&) { fromA++; });
  b.PlayerMovementMap().Phone().onStarted([&](const InputActionContext&) { fromB++; });
  a.Enable();
  // One full press and release, with a frame after each change. Without the release the key would
  // still be down at the second call, and there would be no new press to start the action.
  auto press = [&] {
    dev.setKey(Key::E, true);
    w.step();
    dev.setKey(Key::E, false);
    w.step();
  };
  press();
  EXPECT_EQ(fromA, 1);
  EXPECT_EQ(fromB, 0);
  b.Enable();
  // Swaps the roles: the same key must now reach b alone, leaving a's count at 1.
  a.Disable();
  press();
  EXPECT_EQ(fromA, 1);
  EXPECT_EQ(fromB, 1);
  // Disabling silences a callback without removing it, so a's subscription is still there.
  EXPECT_EQ(a.PlayerMovementMap().Phone().subscriberCount(), 1);
}

}  // namespace
