#pragma once
// Turns the keyboard and gamepads into the interface's navigation commands, once per frame:
// a move (arrow keys, the D-pad of any pad, its left stick past a threshold), next / previous
// (Tab, Shift+Tab), submit (Enter, keypad Enter, Space, the south face button) and cancel
// (Escape, the east face button). A held direction moves once, then again after a delay and
// from then on at a steady rate, timed in real seconds so menus work while time is stopped.
#include <cstdint>

namespace hv {

class InputDevices;

enum class MoveDirection : std::uint8_t { None, Up, Down, Left, Right };

struct UiNavigationCommands {
  MoveDirection move = MoveDirection::None;
  int tab = 0;  // +1 next, -1 previous, 0 none
  bool submit = false;
  bool cancel = false;
  bool any() const { return move != MoveDirection::None || tab != 0 || submit || cancel; }
};

class UiNavigationInput {
 public:
  float stickThreshold = 0.5f;  // of the left stick's larger axis
  double repeatDelay = 0.4;     // real seconds before a held direction repeats
  double repeatInterval = 0.1;  // real seconds between repeats after that

  // The commands of this frame, from the devices' frame view; `now` is real seconds. Keys are
  // left out while `keyboard` is false (a focused text field owns the typing), gamepads never.
  UiNavigationCommands read(const InputDevices& d, double now, bool keyboard = true);
  // The direction held now was held for something else (the game, not the interface): it
  // does not repeat until it is let go or another direction is pressed.
  void holdOff() { heldOff_ = true; }

 private:
  MoveDirection held_ = MoveDirection::None;
  MoveDirection stickBefore_ = MoveDirection::None;
  double nextRepeat_ = 0;
  bool heldOff_ = false;
};

}  // namespace hv
