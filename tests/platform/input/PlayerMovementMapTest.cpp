/*
 * Runs the PlayerMovementMap asset in a stepped test world and checks what its actions report.
 * Key, pad, mouse and touch changes go in through InputDevices, w.step() advances the engine, and
 * callbacks and queries on the actions show the outcome. Each loaded asset is a separate copy with
 * its own phases and callbacks, and it reacts only while enabled, which several tests use by
 * running two side by side. Callbacks follow the order of actions in the map, so the expected logs
 * depend on it. The closing tests spoil the JSON and let components own copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/Resources.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// A world with the input system, and copies of the game's map as its readers build them.
struct MapWorld : ::testing::Test {
  TestWorld w{"input-map"};
  // Refers into the engine inside w, so it must stay declared after w.
  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  std::vector<std::string> log;

  // A fresh copy is disabled until enable is called. On a failed load the failure is recorded and
  // null is returned, so a caller that goes on to dereference it needs its own check.
  std::unique_ptr<InputActionAsset> copy(bool enable = true) {
    auto a = InputActionAsset::load(w.engine, "PlayerMovementMap");
    EXPECT_TRUE(a);
    if (a && enable) a->enable();
    return a;
  }
  // An unknown name throws std::out_of_range, so a typo in a test fails loudly.
  InputAction& action(InputActionAsset& a, const char* name) { return a.actionMap("PlayerMovementMap").action(name); }
  // Logs "<prefix>Action.phase" for every callback of the named actions.
  void record(InputActionAsset& a, std::vector<const char*> names, std::string prefix = "") {
    for (const char* n : names) {
      InputAction& act = action(a, n);
      // Each callback takes its own copy of this string, because the loop variable is long gone
      // when the callback runs.
      std::string base = prefix + n;
      act.onStarted([this, base](const InputActionContext&) { log.push_back(base + ".started"); });
      act.onPerformed([this, base](const InputActionContext&) { log.push_back(base + ".performed"); });
      act.onCanceled([this, base](const InputActionContext&) { log.push_back(base + ".canceled"); });
    }
  }
  void key(Key k, bool down) { dev.setKey(k, down); }
  // Rounds because the quotient can land just below a whole number, where a plain cast would lose
  // a frame: 119.9999 would turn into 119.
  int framesFor(double seconds) { return static_cast<int>(std::lround(seconds / TestWorld::kDt)); }
};

using Strings = std::vector<std::string>;

TEST_F(MapWorld, the_map_has_its_34_actions_in_order_and_45_bindings) {
  // Left disabled, since this test reads only the asset's data and steps no frames.
  auto a = copy(false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "PlayerMovement");
  EXPECT_TRUE(a->warnings().empty());
  ASSERT_EQ(a->maps().size(), 1u);
  InputActionMap& map = a->actionMap("PlayerMovementMap");
  // The order is part of the contract: it decides which callback runs first when one key drives
  // several actions.
  const Strings expected = {"Move", "Look", "LookMobile", "Pause", "Attack", "Interaction", "NPC Vision", "Run",
                            "Inventory1Slot", "Inventory2Slot", "Inventory3Slot", "Inventory4Slot", "Screenshot",
                            "Inventory1SlotDrop", "Inventory2SlotDrop", "Inventory3SlotDrop", "Inventory4SlotDrop", "Phone",
                            "HideCanvas", "PhonePhoto", "ClosePhone", "PhoneCamPersp", "PhoneCamChangeEmote",
                            "ChangeWeaponMouseWheelUp", "ChangeWeaponMouseWheelDown", "ToggleObjectiveList", "DropItem",
                            "GiggleLaugh", "CommandLine", "Enter", "OpenCameraStandalone", "TakeOffGloves", "ThrowItem", "Crouch"};
  Strings names;
  for (const auto& act : map.actions()) names.push_back(act->name());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(map.bindingCount(), 45);

  struct Row {
    const char* action;
    InputActionType type;
    const char* controlType;
    bool initialCheck;
    std::vector<std::string> paths;
  };
  // Bindings form a flat list in which a composite is followed by its parts. Move therefore has
  // six entries: the stick, the 2DVector composite and its four keys. In these rows the initial
  // state check goes with Value actions and is off for Button actions.
  const Row rows[] = {
      {"Move", InputActionType::Value, "Vector2", true, {"<Gamepad>/leftStick", "2DVector", "<Keyboard>/w", "<Keyboard>/s", "<Keyboard>/a", "<Keyboard>/d"}},
      {"LookMobile", InputActionType::Value, "Vector2", true, {"<Gamepad>/rightStick"}},
      {"Run", InputActionType::Button, "", false, {"<Keyboard>/shift", "<Touchscreen>/primaryTouch/tap"}},
      {"Screenshot", InputActionType::Button, "Button", false, {"ButtonWithOneModifier", "<Keyboard>/f", "<Keyboard>/leftCtrl"}},
      {"HideCanvas", InputActionType::Button, "", false, {"ButtonWithOneModifier", "<Keyboard>/h", "<Keyboard>/leftCtrl"}},
      {"ChangeWeaponMouseWheelUp", InputActionType::Value, "", true, {"<Mouse>/scroll/up"}},
      {"Inventory1Slot", InputActionType::Button, "Button", false, {"<Keyboard>/1"}},
      {"Inventory3SlotDrop", InputActionType::Button, "", false, {"<Keyboard>/3"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.action);
    InputAction& act = map.action(r.action);
    EXPECT_EQ(act.type(), r.type);
    EXPECT_EQ(act.expectedControlType(), r.controlType);
    EXPECT_EQ(act.initialStateCheck(), r.initialCheck);
    Strings paths;
    for (const auto& b : act.bindings()) paths.push_back(b.path);
    EXPECT_EQ(paths, r.paths);
  }
  // Entry 1 is the composite itself, after the stick at 0, and carries a name in place of a device
  // path.
  EXPECT_EQ(map.action("Move").bindings()[1].name, "Keyboard");
  EXPECT_EQ(map.action("Screenshot").bindings()[0].name, "Button With One Modifier");
  EXPECT_EQ(map.action("GiggleLaugh").bindings()[0].interactions, "Tap(duration=0.35)");
  EXPECT_EQ(map.action("Run").bindings()[1].interactions, "Press(pressPoint=0.1)");
  EXPECT_EQ(map.action("TakeOffGloves").interaction().kind, InputInteraction::Kind::Hold);
  EXPECT_FLOAT_EQ(map.action("TakeOffGloves").interaction().effectiveDuration(), 2.0f);
  EXPECT_EQ(map.action("LookMobile").processors().size(), 1u);
  // Lookups of an unknown action or map throw; they do not return null.
  EXPECT_THROW(map.action("Jump"), std::out_of_range);
  EXPECT_THROW(a->actionMap("UI"), std::out_of_range);
}

TEST_F(MapWorld, wasd_composite_gives_unit_vectors_and_the_stronger_stick_wins) {
  auto a = copy();
  InputAction& move = action(*a, "Move");
  // W and D together give (1, 1), of length 1.414. Scaled to length 1, each part is the square
  // root of 0.5, about 0.707, so walking diagonally is no faster.
  const float d = std::sqrt(0.5f);
  struct Case {
    std::vector<Key> keys;
    Vec2 expected;
  };
  // Opposite keys cancel before the scaling: W, S and D leave only D, which gives a full (1, 0)
  // and not a shortened vector.
  const Case cases[] = {
      {{Key::W}, {0, 1}},         {{Key::S}, {0, -1}},          {{Key::A}, {-1, 0}},
      {{Key::W, Key::D}, {d, d}}, {{Key::S, Key::A}, {-d, -d}}, {{Key::A, Key::D}, {0, 0}},
      {{Key::W, Key::S, Key::D}, {1, 0}},
  };
  for (const auto& c : cases) {
    for (Key k : c.keys) key(k, true);
    w.step();
    Vec2 v = move.readValue<Vec2>();
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << "case with " << c.keys.size() << " keys";
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    // Released and checked for zero after each case, so no key leaks into the next one.
    for (Key k : c.keys) key(k, false);
    w.step();
    EXPECT_EQ(move.readValue<Vec2>(), Vec2{});
  }
  // A half-pushed stick loses to a full key; a full diagonal stick wins over a key.
  key(Key::W, true);
  // The stick has length 0.5 against 1 for the W key, so the key's value is used.
  dev.setGamepadStick(0, GamepadStick::Left, {0.5f, 0});
  w.step();
  EXPECT_NEAR(move.readValue<Vec2>().y, 1.0f, 1e-5f);
  // This stick position has length 1, since 0.64 + 0.36 = 1, the same as the held key. The stick's
  // value must come back even in this near tie.
  dev.setGamepadStick(0, GamepadStick::Left, {0.8f, -0.6f});
  w.step();
  EXPECT_NEAR(move.readValue<Vec2>().x, 0.8f, 1e-5f);
  EXPECT_NEAR(move.readValue<Vec2>().y, -0.6f, 1e-5f);
}

TEST_F(MapWorld, move_reports_a_key_held_before_it_was_enabled_and_changes_as_performed) {
  // The key goes down a frame before the copy exists, so no press edge is left for it to see. Move
  // has the initial state check and must report the held key all the same.
  key(Key::D, true);
  w.step();
  auto a = copy();
  record(*a, {"Move"});
  w.step();
  EXPECT_EQ(log, (Strings{"Move.started", "Move.performed"}));
  EXPECT_NEAR(action(*a, "Move").readValue<Vec2>().x, 1.0f, 1e-5f);
  key(Key::W, true);
  w.step();
  // Adding W turns the value from (1, 0) to a diagonal. A change while active is performed again,
  // without passing through canceled.
  EXPECT_EQ(log.back(), "Move.performed");
  key(Key::W, false);
  key(Key::D, false);
  w.step();
  EXPECT_EQ(log.back(), "Move.canceled");
  EXPECT_EQ(action(*a, "Move").phase(), InputActionPhase::Waiting);
}

TEST_F(MapWorld, modifier_chord_fires_only_when_the_button_goes_down_under_the_modifier) {
  auto a = copy();
  // In these chords the letter is the modifier and left Ctrl is the button: F or H must already be
  // down when Ctrl goes down.
  int shots = 0, hides = 0;
  action(*a, "Screenshot").onPerformed([&](const InputActionContext&) { shots++; });
  // Counts started where the line above counts performed, so both callbacks are shown to fire once
  // per chord.
  action(*a, "HideCanvas").onStarted([&](const InputActionContext&) { hides++; });

  key(Key::LeftCtrl, true);  // Ctrl alone
  w.step(3);
  key(Key::LeftCtrl, false);
  w.step();
  EXPECT_EQ(shots, 0);

  key(Key::F, true);  // F held, then Ctrl
  w.step();
  key(Key::LeftCtrl, true);
  w.step();
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(action(*a, "Screenshot").phase(), InputActionPhase::Performed);
  w.step(5);
  EXPECT_EQ(shots, 1) << "held chord fires once";
  key(Key::LeftCtrl, false);
  key(Key::F, false);
  w.step();

  key(Key::LeftCtrl, true);  // Ctrl held, then F: the wrong order
  w.step();
  key(Key::F, true);
  // Both keys are down now, but Ctrl went down before its modifier did, so the chord stays silent.
  w.step(2);
  EXPECT_EQ(shots, 1);
  key(Key::LeftCtrl, false);
  key(Key::F, false);
  w.step();

  // The same Ctrl press serves both chords. F is up here, so only HideCanvas may fire.
  key(Key::H, true);
  w.step();
  key(Key::LeftCtrl, true);
  w.step();
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(shots, 1);
}

TEST_F(MapWorld, holding_f_and_tapping_ctrl_screenshots_and_giggles_in_map_order) {
  auto a = copy();
  // HideCanvas is recorded to prove its silence, as H is never pressed. GiggleLaugh listens to
  // Ctrl alone, so it starts on the same press that completes the Screenshot chord.
  record(*a, {"Screenshot", "HideCanvas", "GiggleLaugh"});
  key(Key::F, true);
  w.step();
  key(Key::LeftCtrl, true);
  w.step();
  EXPECT_EQ(log, (Strings{"Screenshot.started", "Screenshot.performed", "GiggleLaugh.started"}));
  log.clear();
  // 0.2 s keeps the press within the tap limit of 0.35 s, so the release below completes a tap.
  w.step(framesFor(0.2));
  key(Key::LeftCtrl, false);
  w.step();
  EXPECT_EQ(log, (Strings{"Screenshot.canceled", "GiggleLaugh.performed"}));
  // A tap falls back to Waiting as soon as it is performed, which is why no GiggleLaugh.canceled
  // was logged.
  EXPECT_EQ(action(*a, "GiggleLaugh").phase(), InputActionPhase::Waiting);
}

TEST_F(MapWorld, ctrl_held_past_the_tap_time_cancels_the_giggle_at_that_moment) {
  auto a = copy();
  record(*a, {"GiggleLaugh"});
  key(Key::LeftCtrl, true);
  w.step();
  int frames = 0;
  // The cap of 60 frames ends the loop if the cancel never comes, and the log check below then
  // fails.
  while (log.size() < 2 && frames < 60) {
    w.step();
    frames++;
  }
  EXPECT_EQ(log, (Strings{"GiggleLaugh.started", "GiggleLaugh.canceled"}));
  // The limit can only be noticed at a frame boundary, so up to one frame of difference is
  // allowed.
  EXPECT_NEAR(frames * TestWorld::kDt, 0.35, TestWorld::kDt + 1e-6);
  key(Key::LeftCtrl, false);
  w.step();
  EXPECT_EQ(log.size(), 2u) << "the late release performs nothing";
  // A tap right at the limit still counts.
  log.clear();
  key(Key::LeftCtrl, true);
  // The press is seen in the first of these frames and the release in the step after them, which
  // puts the two framesFor(0.35) - 1 frames apart.
  w.step(framesFor(0.35) - 1);
  key(Key::LeftCtrl, false);
  w.step();
  EXPECT_EQ(log, (Strings{"GiggleLaugh.started", "GiggleLaugh.performed"}));
}

TEST_F(MapWorld, key_3_selects_the_slot_at_the_press_and_takes_gloves_off_after_two_seconds) {
  auto a = copy();
  // All three actions listen to the key 3. The first two fire at the press, while TakeOffGloves is
  // a hold of 2 s that only starts there.
  record(*a, {"Inventory3Slot", "Inventory3SlotDrop", "TakeOffGloves"});
  key(Key::Digit3, true);
  w.step();
  EXPECT_EQ(log, (Strings{"Inventory3Slot.started", "Inventory3Slot.performed", "Inventory3SlotDrop.started",
                          "Inventory3SlotDrop.performed", "TakeOffGloves.started"}));
  EXPECT_EQ(action(*a, "TakeOffGloves").phase(), InputActionPhase::Started);
  log.clear();
  // The hold counts from the frame that saw the press, so this many further frames end one short
  // of two seconds.
  w.step(framesFor(2.0) - 1);
  EXPECT_TRUE(log.empty()) << "not yet at 2 s";
  w.step();
  EXPECT_EQ(log, (Strings{"TakeOffGloves.performed"}));
  // Unlike a tap, a completed hold stays performed until the key is let go, and only then is
  // canceled.
  EXPECT_EQ(action(*a, "TakeOffGloves").phase(), InputActionPhase::Performed);
  log.clear();
  key(Key::Digit3, false);
  w.step();
  EXPECT_EQ(log, (Strings{"Inventory3Slot.canceled", "Inventory3SlotDrop.canceled", "TakeOffGloves.canceled"}));

  // Let go at 1 s: the hold is canceled and never performed.
  log.clear();
  key(Key::Digit3, true);
  w.step(framesFor(1.0));
  key(Key::Digit3, false);
  // Runs well past the two-second mark counted from the press, so a hold that failed to stop at
  // the release would show up here.
  w.step(framesFor(2.0));
  // The slot actions log here too, so the check looks for the one entry that must be absent.
  for (const auto& l : log) EXPECT_NE(l, "TakeOffGloves.performed");
  EXPECT_EQ(log.back(), "TakeOffGloves.canceled");
}

TEST_F(MapWorld, a_pad_unplugged_by_a_callback_is_gone_at_once_for_the_copies_read_after_it) {
  auto first = copy();
  auto second = copy();
  InputAction& move = action(*second, "Move");
  // The hold acts as a timer: its callback unplugs the pad in the middle of a frame, after first
  // was updated and before second is read.
  action(*first, "TakeOffGloves").onPerformed([&](const InputActionContext&) { dev.setGamepadConnected(0, false); });
  dev.setGamepadStick(0, GamepadStick::Left, {0.8f, 0});
  key(Key::Digit3, true);
  // Two seconds of frames in which nothing on the devices changes.
  w.step(framesFor(2.0));
  // Still one frame short, because the first of those frames only saw the press. The stick is read
  // as usual until then.
  EXPECT_EQ(action(*first, "TakeOffGloves").phase(), InputActionPhase::Started);
  EXPECT_NEAR(move.readValue<Vec2>().x, 0.8f, 1e-5f);
  EXPECT_EQ(move.phase(), InputActionPhase::Performed);
  // The hold completes in this frame. Move on the second copy must drop to zero in the same frame,
  // although no new device input arrived and its last value could seem current.
  w.step();
  EXPECT_EQ(action(*first, "TakeOffGloves").phase(), InputActionPhase::Performed);
  EXPECT_EQ(move.readValue<Vec2>(), Vec2{});
  EXPECT_EQ(move.phase(), InputActionPhase::Waiting);
}

TEST_F(MapWorld, hold_time_is_real_time_and_ignores_the_time_scale) {
  auto a = copy();
  int performed = 0;
  action(*a, "TakeOffGloves").onPerformed([&](const InputActionContext& c) {
    performed++;
    // The margin absorbs rounding in the summed frame times.
    EXPECT_GE(c.duration(), 2.0 - 1e-6);
  });
  // With scaled time standing still, a hold measured in game time would never complete.
  w.engine.setTimeScale(0);
  key(Key::Digit3, true);
  // One frame to see the press, then two full seconds.
  w.step(framesFor(2.0) + 1);
  EXPECT_EQ(performed, 1);
}

TEST_F(MapWorld, key_c_closes_the_phone_and_crouches_in_one_press) {
  // The copy made and enabled first hears the key first, so the menu's entries come before the
  // player's. Neither copy uses the press up for the other.
  auto pauseMenu = copy();
  auto player = copy();
  record(*pauseMenu, {"ClosePhone"}, "menu.");
  record(*player, {"Crouch"}, "player.");
  key(Key::C, true);
  w.step();
  EXPECT_EQ(log, (Strings{"menu.ClosePhone.started", "menu.ClosePhone.performed", "player.Crouch.started", "player.Crouch.performed"}));
}

TEST_F(MapWorld, a_disabled_copy_is_silent_while_another_still_reacts) {
  auto pauseMenu = copy();
  auto player = copy();
  record(*pauseMenu, {"ClosePhone", "Pause"}, "menu.");
  record(*player, {"Crouch"}, "player.");
  pauseMenu->disable();
  key(Key::C, true);
  key(Key::Escape, true);
  w.step();
  EXPECT_EQ(log, (Strings{"player.Crouch.started", "player.Crouch.performed"}));
  EXPECT_EQ(action(*pauseMenu, "ClosePhone").phase(), InputActionPhase::Disabled);
  // Escape is physically down, but a disabled copy does not look at the devices.
  EXPECT_FALSE(action(*pauseMenu, "Pause").isPressed());

  // Enabled again with the key still down: nothing until it is pressed anew.
  log.clear();
  pauseMenu->enable();
  // Pause is a Button action without the initial state check, so a key already down is not taken
  // as a press. Move, tested above, behaves the other way.
  w.step(2);
  EXPECT_TRUE(log.empty());
  key(Key::Escape, false);
  w.step();
  key(Key::Escape, true);
  w.step();
  EXPECT_EQ(log, (Strings{"menu.Pause.started", "menu.Pause.performed"}));
  EXPECT_EQ(w.engine.system<InputSystem>()->enabledAssetCount(), 2);
  // Destroying an enabled copy also takes it off the input system's list, with no call to disable.
  pauseMenu.reset();
  EXPECT_EQ(w.engine.system<InputSystem>()->enabledAssetCount(), 1);
}

TEST_F(MapWorld, a_callback_that_disables_its_copy_stops_the_rest_of_that_copy) {
  auto a = copy();
  record(*a, {"Crouch"});
  // ClosePhone and Crouch both listen to C, and ClosePhone comes first in the map. Disabling the
  // copy from its callback must stop the pass before Crouch is reached.
  action(*a, "ClosePhone").onStarted([&](const InputActionContext&) { a->disable(); });
  key(Key::C, true);
  w.step();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(a->enabled());
}

TEST_F(MapWorld, press_interaction_reads_as_performed_while_held) {
  auto a = copy();
  InputAction& interaction = action(*a, "Interaction");
  EXPECT_EQ(interaction.phase(), InputActionPhase::Waiting);
  key(Key::Q, true);
  w.step();
  EXPECT_TRUE(interaction.wasPressedThisFrame());
  EXPECT_TRUE(interaction.triggered());
  // The phase lasts as long as the key is held, but the pressed edge belongs to the first frame
  // only.
  w.step(30);
  EXPECT_EQ(interaction.phase(), InputActionPhase::Performed);
  EXPECT_FALSE(interaction.wasPressedThisFrame());
  key(Key::Q, false);
  w.step();
  EXPECT_EQ(interaction.phase(), InputActionPhase::Waiting);
  EXPECT_TRUE(interaction.wasReleasedThisFrame());
}

TEST_F(MapWorld, a_press_and_release_between_two_frames_still_counts) {
  auto a = copy();
  record(*a, {"Pause", "GiggleLaugh"});
  key(Key::Escape, true);
  key(Key::Escape, false);
  key(Key::LeftCtrl, true);
  key(Key::LeftCtrl, false);
  w.step();
  // Pause goes through its whole life in one frame. GiggleLaugh ends at performed, because a tap
  // needs the release to count and has nothing left to cancel.
  EXPECT_EQ(log, (Strings{"Pause.started", "Pause.performed", "Pause.canceled", "GiggleLaugh.started", "GiggleLaugh.performed"}));
}

TEST_F(MapWorld, the_wheel_performs_for_one_frame_and_look_mobile_is_normalised) {
  auto a = copy();
  record(*a, {"ChangeWeaponMouseWheelUp", "ChangeWeaponMouseWheelDown"});
  // A positive y scrolls up. ChangeWeaponMouseWheelDown is recorded as well, to show that it stays
  // silent.
  dev.addScroll({0, 120});
  w.step();
  EXPECT_EQ(log, (Strings{"ChangeWeaponMouseWheelUp.started", "ChangeWeaponMouseWheelUp.performed"}));
  // Nothing scrolls in this frame, so the value drops to zero and the action is canceled.
  w.step();
  EXPECT_EQ(log.back(), "ChangeWeaponMouseWheelUp.canceled");
  // This stick has length 0.5. LookMobile stretches it to length 1, while Look passes the raw 0.3
  // through.
  dev.setGamepadStick(0, GamepadStick::Right, {0.3f, 0.4f});
  w.step();
  Vec2 look = action(*a, "LookMobile").readValue<Vec2>();
  EXPECT_NEAR(look.length(), 1.0f, 1e-5f);
  EXPECT_NEAR(action(*a, "Look").readValue<Vec2>().x, 0.3f, 1e-5f);
  dev.addMouseDelta({5, -2});
  // The stick goes back to rest so that Look reads the mouse alone.
  dev.setGamepadStick(0, GamepadStick::Right, {});
  w.step();
  EXPECT_EQ(action(*a, "Look").readValue<Vec2>(), (Vec2{5, -2}));
  w.step();
  EXPECT_EQ(action(*a, "Look").readValue<Vec2>(), Vec2{}) << "a delta lasts one frame";
}

TEST_F(MapWorld, a_quick_tap_of_the_primary_touch_runs_for_a_moment) {
  auto a = copy();
  record(*a, {"Run"});
  dev.setTouch(7, {100, 100}, TouchPhase::Began);
  w.step();
  EXPECT_EQ(dev.touchCount(), 1);
  // A finger going down is not yet a tap. Whether it was one is known only when it lifts, so Run
  // starts at the lift.
  EXPECT_TRUE(log.empty());
  // The finger has drifted by one unit, which is still close enough for a tap.
  dev.setTouch(7, {101, 100}, TouchPhase::Ended);
  w.step();
  EXPECT_EQ(log, (Strings{"Run.started", "Run.performed"}));
  w.step();
  // No further input came in: the tap reads as pressed for a single frame and then lets go by
  // itself.
  EXPECT_EQ(log.back(), "Run.canceled");
  // A long press is no tap.
  log.clear();
  dev.setTouch(8, {100, 100}, TouchPhase::Began);
  w.step(30);
  dev.setTouch(8, {100, 100}, TouchPhase::Ended);
  w.step(2);
  EXPECT_TRUE(log.empty());
}

TEST_F(MapWorld, an_asset_that_breaks_its_own_rules_is_refused_with_the_reason) {
  // Copied out of the loaded resource, so the spoiling below leaves the shared JSON alone.
  auto j = *w.engine.resources().loadJson("PlayerMovementMap");
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> spoil;
    // A piece of text the error must contain. "Wobble" and "Spin" are looked for in lower case, as
    // their names are reported that way.
    const char* reason;
  };
  const Case cases[] = {
      {"binding of an unknown action", [](nlohmann::json& x) { x["maps"][0]["bindings"][0]["action"] = "Fly"; }, "Fly"},
      {"unknown interaction", [](nlohmann::json& x) { x["maps"][0]["bindings"][0]["interactions"] = "Wobble"; }, "wobble"},
      {"unknown processor", [](nlohmann::json& x) { x["maps"][0]["actions"][2]["processors"] = "Spin"; }, "spin"},
      {"bad action type", [](nlohmann::json& x) { x["maps"][0]["actions"][0]["type"] = "Lever"; }, "Lever"},
      {"no maps", [](nlohmann::json& x) { x.erase("maps"); }, "maps"},
      {"duplicate action", [](nlohmann::json& x) { x["maps"][0]["actions"][1]["name"] = "Move"; }, "twice"},
      {"orphan composite part", [](nlohmann::json& x) { x["maps"][0]["bindings"][0]["isPartOfComposite"] = true; }, "composite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case spoils a fresh copy, so the error can come only from its own change.
    auto spoiled = j;
    c.spoil(spoiled);
    std::string error;
    EXPECT_EQ(InputActionAsset::fromJson(spoiled, &error), nullptr);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  auto unknownPath = j;
  // A path that leads to no known control is milder than the faults above: the asset still loads
  // and the problem is kept as one warning.
  unknownPath["maps"][0]["bindings"][0]["path"] = "<Joystick>/trigger";
  auto a = InputActionAsset::fromJson(unknownPath);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->warnings().size(), 1u);
}

}  // namespace

namespace {

// A reader as the game's components are: its own copy built on creation, enabled with it.
struct CrouchReader : Component {
  std::unique_ptr<InputActionAsset> input;
  int crouches = 0;
  void awake() override {
    input = InputActionAsset::load(engine(), "PlayerMovementMap");
    // The callback captures this without being removed later. That holds because the component
    // owns the asset, and with it the callback.
    input->actionMap("PlayerMovementMap").action("Crouch").onPerformed([this](const InputActionContext&) { crouches++; });
  }
  // Relies on awake having run first, since input is null until then.
  void onEnable() override { input->enable(); }
  void onDisable() override { input->disable(); }
};

TEST(InputReaders, a_disabled_component_hears_nothing_while_the_others_do) {
  TestWorld w("input-readers");
  auto* player = w.make("Player")->addComponent<CrouchReader>();
  auto* other = w.make("Other")->addComponent<CrouchReader>();
  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  player->setEnabled(false);
  dev.setKey(Key::C, true);
  w.step();
  // Released so that the press further down is a new edge for both readers.
  dev.setKey(Key::C, false);
  w.step();
  EXPECT_EQ(player->crouches, 0);
  EXPECT_EQ(other->crouches, 1);
  player->setEnabled(true);
  // Keys can also be set by name, and the result tells whether the name is known. An unknown name
  // is refused and presses nothing.
  EXPECT_TRUE(dev.setKey("c", true));
  EXPECT_FALSE(dev.setKey("hyperspace", true));
  w.step();
  EXPECT_EQ(player->crouches, 1);
  EXPECT_EQ(other->crouches, 2);
  // A destroyed reader leaves the input system with its object.
  w.engine.destroy(&other->gameObject());
  w.step();
  // Only the player's copy is left. The other went with its component, which owned it.
  EXPECT_EQ(w.engine.system<InputSystem>()->enabledAssetCount(), 1);
}

}  // namespace
