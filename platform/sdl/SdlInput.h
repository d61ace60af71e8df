#pragma once
// SDL's events in a neutral form the input devices can take: keys by their control-path names
// ("w", "1", "space", "leftShift", "upArrow", "escape"), mouse and touch positions in screen
// pixels with the origin at the bottom left (as cameras take them), gamepad sticks in -1..1
// with +y up, triggers in 0..1.
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct SdlInputEvent {
  enum class Kind {
    KeyDown, KeyUp, MouseMove, MouseButtonDown, MouseButtonUp, MouseWheel,
    GamepadAdded, GamepadRemoved, GamepadButtonDown, GamepadButtonUp, GamepadStick, GamepadTrigger,
    TouchDown, TouchMove, TouchUp, FocusLost
  };
  Kind kind = Kind::KeyDown;
  std::string key;      // keys: control-path name; empty for keys the game has no name for
  std::string button;   // mouse: "left", "right", "middle", "back", "forward"; gamepad: "buttonSouth", "start", "dpad/up" ...
  Vec2 position;        // mouse and touch
  Vec2 delta;           // mouse motion (also in relative mode), wheel (+y away from the user)
  Vec2 value;           // stick (x, y) or trigger (x)
  int stick = 0;        // 0 left, 1 right (sticks and triggers)
  int gamepad = 0;      // index among open gamepads
  int touchId = 0;
  bool repeat = false;
};

class SdlInput {
 public:
  using Sink = std::function<void(const SdlInputEvent&)>;
  ~SdlInput();
  // Translates one SDL event; zero or more neutral events go to the sink.
  void translate(const SDL_Event& e, int screenW, int screenH);
  void setSink(Sink s) { sink_ = std::move(s); }
  // Cursor shown or hidden, and relative mode for looking around (the cursor stays put).
  static void setCursorVisible(bool on);
  static void setRelativeMouse(bool on);
  static std::string keyName(SDL_Scancode sc);

 private:
  void emit(const SdlInputEvent& e);
  int padIndex(SDL_JoystickID id) const;
  Sink sink_;
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* controller;
  };
  std::vector<Pad> pads_;
  Vec2 sticks_[8][2];
};

// ---- Wiring point: where translated events reach the game's input devices -----------------
// Until the input devices are part of this build, the window hands every event to this one
// function; it forwards them to whatever sink is installed here.
void setInputForwarder(SdlInput::Sink s);
void forwardToInputDevices(const SdlInputEvent& e);

}  // namespace hv
