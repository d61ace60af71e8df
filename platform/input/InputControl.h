#pragma once
// One control of a device named by a binding path: "<Keyboard>/w", "<Keyboard>/shift",
// "<Mouse>/leftButton", "<Mouse>/scroll/up", "<Pointer>/delta", "<Gamepad>/leftStick",
// "<Gamepad>/buttonSouth", "<Touchscreen>/primaryTouch/tap". Device and control names are
// matched without regard to case.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/input/InputDevices.h"

namespace hv {

class InputControl {
 public:
  enum class Kind {
    Key,             // one key
    KeyPair,         // either of two keys ("shift", "ctrl", "alt")
    AnyKey,
    MouseButton,
    MousePosition,
    MouseDelta,      // also "<Pointer>/delta": the primary touch's movement adds to it
    MouseScroll,
    MouseScrollUp,   // the positive part of the vertical scroll
    MouseScrollDown,
    MouseScrollLeft,
    MouseScrollRight,
    GamepadStick,
    GamepadStickUp,  // the half-axes of a stick, as buttons
    GamepadStickDown,
    GamepadStickLeft,
    GamepadStickRight,
    GamepadTrigger,
    GamepadButton,
    TouchPrimaryPress,
    TouchPrimaryTap,
    TouchPrimaryPosition,
    TouchPrimaryDelta,
  };

  // None for a path naming no control we know.
  static std::optional<InputControl> parse(std::string_view path);

  Kind kind() const { return kind_; }
  bool isVector() const;
  // Reports how far something moved during the frame (pointer and touch deltas, the scroll
  // wheel) rather than where it is held: its value is an amount, not a rate.
  bool isDelta() const;
  // The control's value in the current frame: buttons 0 or 1, axes 0..1, vectors as they are
  // (x only for one-dimensional controls).
  Vec2 read(const InputDevices& d) const;
  // Went down at some moment of the frame (a press and release between two frames counts).
  bool pressedDuringFrame(const InputDevices& d) const;

 private:
  Kind kind_ = Kind::Key;
  int a_ = 0;  // key, button, stick or trigger
  int b_ = 0;  // the second key of a pair
};

}  // namespace hv
