#pragma once
// Raw state of the keyboard, mouse, gamepads and touch screen. A backend writes into it as its
// events arrive (the window from SDL events, tests by hand); beginFrame(), called once at the
// start of every frame by the input system, turns what arrived since the last frame into the
// frame's view: what is held, what was pressed or released during the frame, the mouse and
// scroll deltas, the touches and their phases. Queries always read the frame's view, so every
// reader in a frame sees the same input.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

enum class Key : std::uint8_t {
  None,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Space, Enter, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  Slash, Backslash, Period, Comma, Minus, Equals, Semicolon, Quote, Backquote, LeftBracket, RightBracket,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

// Names as control paths spell them ("w", "1", "leftCtrl", "escape"); case is ignored on lookup.
std::string_view keyName(Key k);
std::optional<Key> keyFromName(std::string_view name);

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward, Count };

enum class GamepadButton : std::uint8_t {
  South, East, West, North, LeftShoulder, RightShoulder, Start, Select,
  LeftStickPress, RightStickPress, DpadUp, DpadDown, DpadLeft, DpadRight, Count
};
enum class GamepadStick : std::uint8_t { Left, Right };
enum class GamepadTrigger : std::uint8_t { Left, Right };

enum class TouchPhase : std::uint8_t { None, Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int id = 0;
  Vec2 position;
  Vec2 startPosition;
  Vec2 delta;          // movement during the frame
  TouchPhase phase = TouchPhase::None;
  double startTime = 0;  // real seconds
  bool isPrimary = false;
  bool active() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled && phase != TouchPhase::None; }
};

// What set off the any-button listener.
enum class InputDeviceKind : std::uint8_t { Keyboard, Mouse, Gamepad, Touchscreen };
struct ButtonPress {
  InputDeviceKind device = InputDeviceKind::Keyboard;
  Key key = Key::None;
  MouseButton mouseButton = MouseButton::Left;
  GamepadButton gamepadButton = GamepadButton::South;
  int gamepad = -1;  // index for gamepad presses
  int touchId = -1;  // id for touches
};

class InputDevices {
 public:
  static constexpr int kMaxGamepads = 4;
  // A tap of the primary touch: lifted within this time and this distance of where it began.
  static constexpr double kTapTime = 0.2;
  static constexpr float kTapRadius = 5.0f;

  InputDevices();

  // ---- written by the backend, any time between frames -------------------------------------
  void setKey(Key k, bool down);
  // By control-path name ("w", "leftCtrl"); false for a name that is no key.
  bool setKey(std::string_view name, bool down);
  void setMouseButton(MouseButton b, bool down);
  void setMousePosition(Vec2 p);
  void addMouseDelta(Vec2 d);
  void addScroll(Vec2 d);  // +y is away from the user (wheel up)
  void setGamepadConnected(int pad, bool connected);
  void setGamepadStick(int pad, GamepadStick s, Vec2 v);
  void setGamepadTrigger(int pad, GamepadTrigger t, float v);
  void setGamepadButton(int pad, GamepadButton b, bool down);
  // phase Began puts a finger down, Moved moves it, Ended or Canceled lifts it; Stationary only
  // updates the position.
  void setTouch(int id, Vec2 position, TouchPhase phase);
  // Drops everything held (focus lost): keys and buttons read as released in the next frame.
  void releaseAll();

  // ---- once per frame ----------------------------------------------------------------------
  // `realTime` is real seconds since start-up; it times touches.
  void beginFrame(double realTime);
  std::uint64_t frame() const { return frame_; }
  double frameTime() const { return frameTime_; }
  // Names what the frame's view reads as: two readings with the same stamp read the same for
  // every control, so a reader that found nothing to do under one stamp can skip the next
  // frames that keep it. A view that changes in any way (a key, the pointer, a stick, a
  // touch, the pad that bindings read) takes a stamp no devices object has used before.
  std::uint64_t viewStamp() const { return viewStamp_; }

  // ---- the frame's view --------------------------------------------------------------------
  bool isKeyDown(Key k) const;
  bool wasKeyPressedThisFrame(Key k) const;
  bool wasKeyReleasedThisFrame(Key k) const;
  bool anyKeyDown() const;
  bool anyKeyPressedThisFrame() const;

  bool isMouseButtonDown(MouseButton b) const;
  bool wasMouseButtonPressedThisFrame(MouseButton b) const;
  bool wasMouseButtonReleasedThisFrame(MouseButton b) const;
  Vec2 mousePosition() const { return frameMousePosition_; }
  Vec2 mouseDelta() const { return frameMouseDelta_; }
  Vec2 scroll() const { return frameScroll_; }

  bool gamepadConnected(int pad) const;
  int gamepadCount() const;
  // The gamepad that moved or was pressed last (0 when none did); bindings read this one.
  int currentGamepad() const { return currentGamepad_; }
  Vec2 gamepadStick(int pad, GamepadStick s) const;
  float gamepadTrigger(int pad, GamepadTrigger t) const;
  bool isGamepadButtonDown(int pad, GamepadButton b) const;
  bool wasGamepadButtonPressedThisFrame(int pad, GamepadButton b) const;
  bool wasGamepadButtonReleasedThisFrame(int pad, GamepadButton b) const;

  // Touches of the frame, including those lifted during it (phase Ended or Canceled).
  const std::vector<Touch>& touches() const { return frameTouches_; }
  // Fingers on the screen.
  int touchCount() const;
  // The finger that touched first while no other did, for as long as it stays down (and in
  // the frame it is lifted); none otherwise.
  const Touch* primaryTouch() const;
  // True only in the frame in which the primary touch was lifted as a tap.
  bool primaryTouchTapped() const { return primaryTapped_; }

  // ---- any button ---------------------------------------------------------------------------
  // Called in beginFrame for every key, mouse button, gamepad button and new touch pressed
  // since the previous frame.
  using AnyButtonListener = std::function<void(const ButtonPress&)>;
  int addAnyButtonListener(AnyButtonListener l);
  void removeAnyButtonListener(int id);

 private:
  struct ButtonState {
    bool down = false;          // live
    bool pressedSince = false;  // went down since the last beginFrame
    bool releasedSince = false;
    bool frameDown = false;     // the frame's view
    bool framePressed = false;
    bool frameReleased = false;
    void set(bool d);
    // True when the frame's view of the button changed.
    bool latch();
  };
  struct Gamepad {
    bool connected = false;
    Vec2 sticks[2];
    float triggers[2] = {0, 0};
    std::array<ButtonState, static_cast<int>(GamepadButton::Count)> buttons;
    Vec2 frameSticks[2];
    float frameTriggers[2] = {0, 0};
  };
  struct LiveTouch {
    Touch touch;
    bool began = false;  // since the last beginFrame
    bool moved = false;
    bool ended = false;
    bool canceled = false;
    Vec2 framePosition;  // position at the last beginFrame
  };
  Gamepad* pad(int index);
  const Gamepad* pad(int index) const;
  // Whether a pad is connected and which one the bindings read are live, not latched by
  // beginFrame: changing either changes the view at once.
  void setConnected(Gamepad& g, bool connected) {
    if (g.connected != connected) viewChanged();
    g.connected = connected;
  }
  void setCurrentGamepad(int index) {
    if (currentGamepad_ != index) viewChanged();
    currentGamepad_ = index;
  }

  std::array<ButtonState, static_cast<int>(Key::Count)> keys_{};
  std::array<ButtonState, static_cast<int>(MouseButton::Count)> mouseButtons_{};
  Vec2 mousePosition_, mouseDelta_, scroll_;
  Vec2 frameMousePosition_, frameMouseDelta_, frameScroll_;
  std::array<Gamepad, kMaxGamepads> gamepads_{};
  int currentGamepad_ = 0;
  std::vector<LiveTouch> liveTouches_;
  std::vector<Touch> frameTouches_;
  int primaryTouchId_ = -1;
  bool primaryTapped_ = false;
  std::uint64_t frame_ = 0;
  double frameTime_ = 0;
  static std::uint64_t freshViewStamp();
  void viewChanged() { viewStamp_ = freshViewStamp(); }
  std::uint64_t viewStamp_ = freshViewStamp();
  bool liveChanged_ = false;  // something was set since the last beginFrame
  bool frameEvents_ = false;  // the frame's view holds a press, release, movement or scroll
  struct Listener {
    int id;
    AnyButtonListener fn;
  };
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace hv
