/*
 * Drives InputDevices by hand: setters feed in raw events, and beginFrame turns what has gathered
 * since the last call into the state that the queries report. Presses, releases, mouse deltas and
 * scroll last one frame, while held keys and the pointer position carry over. The view stamp is
 * checked as a summary of all this: it must change when something a control reads has changed, and
 * hold still while only time passes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/input/InputDevices.h"

using namespace hv;

namespace {

TEST(InputDevices, presses_and_releases_belong_to_the_frame_they_arrived_before) {
  InputDevices d;
  d.setKey(Key::W, true);
  EXPECT_FALSE(d.isKeyDown(Key::W)) << "nothing shows until the frame begins";
  d.beginFrame(0.0);
  EXPECT_TRUE(d.isKeyDown(Key::W));
  EXPECT_TRUE(d.wasKeyPressedThisFrame(Key::W));
  d.beginFrame(0.1);
  EXPECT_TRUE(d.isKeyDown(Key::W));
  EXPECT_FALSE(d.wasKeyPressedThisFrame(Key::W));
  // Up, down and up again before one frame. The key ends up, so only the two edge queries can show
  // that the second press took place.
  d.setKey(Key::W, false);
  d.setKey(Key::W, true);
  d.setKey(Key::W, false);
  d.beginFrame(0.2);
  EXPECT_FALSE(d.isKeyDown(Key::W));
  EXPECT_TRUE(d.wasKeyPressedThisFrame(Key::W)) << "a quick second press is not lost";
  EXPECT_TRUE(d.wasKeyReleasedThisFrame(Key::W));
}

TEST(InputDevices, mouse_delta_and_scroll_add_up_between_frames_and_last_one_frame) {
  InputDevices d;
  d.addMouseDelta({1, 2});
  d.addMouseDelta({3, -1});
  d.addScroll({0, 1});
  d.setMousePosition({640, 360});
  d.beginFrame(0);
  // The two moves add up by component: 1 + 3 = 4 and 2 - 1 = 1.
  EXPECT_EQ(d.mouseDelta(), (Vec2{4, 1}));
  EXPECT_EQ(d.scroll(), (Vec2{0, 1}));
  d.beginFrame(0.1);
  EXPECT_EQ(d.mouseDelta(), Vec2{});
  EXPECT_EQ(d.scroll(), Vec2{});
  // Position is a state and not a movement, so it outlives the frame in which the delta is
  // cleared.
  EXPECT_EQ(d.mousePosition(), (Vec2{640, 360}));
}

TEST(InputDevices, touch_count_counts_fingers_down_and_the_first_finger_is_primary) {
  InputDevices d;
  d.setTouch(1, {10, 10}, TouchPhase::Began);
  d.beginFrame(0);
  EXPECT_EQ(d.touchCount(), 1);
  ASSERT_NE(d.primaryTouch(), nullptr);
  EXPECT_EQ(d.primaryTouch()->id, 1);
  EXPECT_EQ(d.primaryTouch()->phase, TouchPhase::Began);
  d.setTouch(2, {50, 50}, TouchPhase::Began);
  d.setTouch(1, {12, 10}, TouchPhase::Moved);
  d.beginFrame(0.1);
  EXPECT_EQ(d.touchCount(), 2);
  EXPECT_EQ(d.primaryTouch()->id, 1);
  EXPECT_EQ(d.primaryTouch()->phase, TouchPhase::Moved);
  // Measured from where the finger was in the previous frame: from (10, 10) to (12, 10).
  EXPECT_EQ(d.primaryTouch()->delta, (Vec2{2, 0}));
  d.setTouch(1, {12, 10}, TouchPhase::Ended);
  d.beginFrame(0.2);
  EXPECT_EQ(d.touchCount(), 1) << "a lifted finger is listed in its last frame but not counted";
  EXPECT_EQ(d.touches().size(), 2u);
  d.beginFrame(0.3);
  EXPECT_EQ(d.touchCount(), 1);
  // Primary stays tied to the finger that was first down. A caller must expect null even while
  // touchCount is above zero.
  EXPECT_EQ(d.primaryTouch(), nullptr) << "the second finger does not become primary";
  d.setTouch(2, {50, 50}, TouchPhase::Canceled);
  d.beginFrame(0.4);
  EXPECT_EQ(d.touchCount(), 0);
  d.setTouch(9, {0, 0}, TouchPhase::Ended);  // a lift we never saw go down
  d.beginFrame(0.5);
  // The lift of the unknown id 9 makes no entry, and the canceled finger 2 has left the list after
  // its last frame.
  EXPECT_TRUE(d.touches().empty());
}

TEST(InputDevices, any_button_listener_hears_each_device_once_per_press) {
  InputDevices d;
  std::vector<InputDeviceKind> heard;
  int id = d.addAnyButtonListener([&](const ButtonPress& p) { heard.push_back(p.device); });
  d.setKey(Key::Space, true);
  d.setMouseButton(MouseButton::Right, true);
  d.setGamepadButton(1, GamepadButton::South, true);
  d.setTouch(3, {1, 1}, TouchPhase::Began);
  d.beginFrame(0);
  EXPECT_EQ(heard, (std::vector<InputDeviceKind>{InputDeviceKind::Keyboard, InputDeviceKind::Mouse, InputDeviceKind::Gamepad,
                                                 InputDeviceKind::Touchscreen}));
  // Pad 1 was never reported as connected; its button press is enough to make it the current one.
  EXPECT_EQ(d.currentGamepad(), 1);
  d.beginFrame(0.1);
  EXPECT_EQ(heard.size(), 4u) << "held buttons are not heard again";
  d.removeAnyButtonListener(id);
  d.setKey(Key::A, true);
  d.beginFrame(0.2);
  // A new key goes down after the removal, and the count of 4 must not move.
  EXPECT_EQ(heard.size(), 4u);
}

TEST(InputDevices, unplugging_a_gamepad_releases_what_it_held) {
  InputDevices d;
  d.setGamepadButton(0, GamepadButton::East, true);
  // This vector has length 5, well outside the unit circle, and must read back with length 1.
  d.setGamepadStick(0, GamepadStick::Left, {3, 4});
  d.beginFrame(0);
  EXPECT_NEAR(d.gamepadStick(0, GamepadStick::Left).length(), 1.0f, 1e-5f) << "sticks are clamped to the unit circle";
  d.setGamepadConnected(0, false);
  d.beginFrame(0.1);
  EXPECT_FALSE(d.isGamepadButtonDown(0, GamepadButton::East));
  // Unplugging counts as letting go: code that waits for a release still gets one, and no button
  // stays stuck down.
  EXPECT_TRUE(d.wasGamepadButtonReleasedThisFrame(0, GamepadButton::East));
  EXPECT_EQ(d.gamepadCount(), 0);
}

TEST(InputDevices, the_view_stamp_holds_while_nothing_changes_and_moves_with_anything_a_control_reads) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table can capture nothing and work only on
    // the devices passed in.
    void (*change)(InputDevices&);
    bool latched;  // shows at the next frame (true) or at once (false)
  };
  // -0.0f and 0.0f compare equal as floats, so the row that moves the pointer to -0 asks the stamp
  // to tell apart values that == cannot.
  const Case cases[] = {
      {"a key goes down", [](InputDevices& d) { d.setKey(Key::W, true); }, true},
      {"a held key goes up", [](InputDevices& d) { d.setKey(Key::Q, false); }, true},
      {"a key is tapped between frames", [](InputDevices& d) { d.setKey(Key::E, true), d.setKey(Key::E, false); }, true},
      {"a mouse button goes down", [](InputDevices& d) { d.setMouseButton(MouseButton::Right, true); }, true},
      {"the pointer moves", [](InputDevices& d) { d.setMousePosition({10, 20.5f}); }, true},
      {"the pointer goes to -0", [](InputDevices& d) { d.setMousePosition({-0.0f, 0}); }, true},
      {"the mouse moves", [](InputDevices& d) { d.addMouseDelta({1, 0}); }, true},
      {"the wheel turns", [](InputDevices& d) { d.addScroll({0, 1}); }, true},
      {"a stick moves", [](InputDevices& d) { d.setGamepadStick(0, GamepadStick::Right, {0, 0.25f}); }, true},
      {"a trigger moves", [](InputDevices& d) { d.setGamepadTrigger(0, GamepadTrigger::Left, 0.5f); }, true},
      {"a pad button goes down", [](InputDevices& d) { d.setGamepadButton(0, GamepadButton::North, true); }, true},
      {"a finger goes down", [](InputDevices& d) { d.setTouch(3, {5, 5}, TouchPhase::Began); }, true},
      // Read live by the controls, not latched.
      {"the held pad is unplugged", [](InputDevices& d) { d.setGamepadConnected(0, false); }, false},
      {"another pad is plugged in", [](InputDevices& d) { d.setGamepadConnected(2, true); }, false},
      {"the bindings' pad changes", [](InputDevices& d) { d.setGamepadTrigger(3, GamepadTrigger::Right, 1); }, false},
  };
  for (const auto& c : cases) {
    InputDevices d;
    // A held key and a half-pushed stick give the rows that release Q or unplug pad 0 something to
    // undo.
    d.setKey(Key::Q, true);
    d.setGamepadStick(0, GamepadStick::Left, {0.5f, 0});
    d.beginFrame(0);
    // The first frame carries the press of Q as an edge and the second clears it, so the stamp is
    // taken at rest.
    d.beginFrame(0.1);
    const std::uint64_t steady = d.viewStamp();
    d.beginFrame(0.2);
    EXPECT_EQ(d.viewStamp(), steady) << c.name << ": nothing changed, only the time";
    c.change(d);
    if (c.latched) {
      EXPECT_EQ(d.viewStamp(), steady) << c.name << ": shows only once the frame begins";
      d.beginFrame(0.3);
    }
    const std::uint64_t changed = d.viewStamp();
    EXPECT_NE(changed, steady) << c.name;
    // One-frame effects such as edges and deltas need a further frame to fade before the stamp can
    // settle.
    d.beginFrame(0.4);
    d.beginFrame(0.5);
    // Lifts the finger that one row put down. In the other rows it was never down, and the lift is
    // ignored.
    d.setTouch(3, {5, 5}, TouchPhase::Ended);
    d.setKey(Key::E, false);
    d.beginFrame(0.6);
    d.beginFrame(0.7);
    const std::uint64_t settled = d.viewStamp();
    d.beginFrame(0.8);
    EXPECT_EQ(d.viewStamp(), settled) << c.name << ": steady again once the change has passed";
  }
  // Two sets of devices never share a stamp, even reading alike.
  InputDevices a, b;
  EXPECT_NE(a.viewStamp(), b.viewStamp());
}

TEST(InputDevices, key_names_read_back_and_unknown_names_are_refused) {
  // Reading back every name also proves the names unique, since two keys sharing one could not
  // both return. Value 0 is left out.
  for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
    Key k = static_cast<Key>(i);
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
  // Matching ignores case, and "return" is accepted as a second name for Enter.
  EXPECT_EQ(keyFromName("LEFTCTRL"), Key::LeftCtrl);
  EXPECT_EQ(keyFromName("return"), Key::Enter);
  EXPECT_FALSE(keyFromName("hyper"));
  EXPECT_FALSE(keyFromName(""));
}

}  // namespace
