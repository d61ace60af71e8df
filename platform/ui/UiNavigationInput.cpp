/*
 * Folds arrow keys, D-pads and left sticks into one direction per frame, then decides from the
 * state kept between calls whether it moves now, repeats or stays quiet. The direction, key and
 * D-pad tables share one index order, so a slot of the held array means the same side for every
 * device. Because presses and repeats are judged against the previous call, read belongs once per
 * frame, with a clock that does not run backwards.
 */
#include "platform/ui/UiNavigationInput.h"

#include <array>
#include <cmath>

#include "platform/input/InputDevices.h"

namespace hv {
namespace {

constexpr std::array<MoveDirection, 4> kDirections{MoveDirection::Up, MoveDirection::Down, MoveDirection::Left, MoveDirection::Right};
constexpr std::array<Key, 4> kArrows{Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow};
constexpr std::array<GamepadButton, 4> kDpad{GamepadButton::DpadUp, GamepadButton::DpadDown, GamepadButton::DpadLeft, GamepadButton::DpadRight};

// Up maps to 0 and Right to 3; None would give -1, so callers rule it out first.
int indexOf(MoveDirection d) { return static_cast<int>(d) - 1; }

// The larger axis decides and a tie goes to x: (0.6, 0.6) at threshold 0.5 is Right, while exactly
// 0.5 is still None.
MoveDirection stickDirection(Vec2 v, float threshold) {
  if (std::fabs(v.x) >= std::fabs(v.y)) {
    if (v.x > threshold) return MoveDirection::Right;
    if (v.x < -threshold) return MoveDirection::Left;
  } else {
    if (v.y > threshold) return MoveDirection::Up;
    if (v.y < -threshold) return MoveDirection::Down;
  }
  return MoveDirection::None;
}

}  // namespace

UiNavigationCommands UiNavigationInput::read(const InputDevices& d, double now, bool keyboard) {
  UiNavigationCommands out;
  std::array<bool, 4> held{};
  MoveDirection pressed = MoveDirection::None;
  auto press = [&](MoveDirection dir) {
    if (pressed == MoveDirection::None) pressed = dir;
  };

  MoveDirection stick = MoveDirection::None;
  for (int i = 0; i < 4; ++i) {
    if (keyboard) {
      if (d.isKeyDown(kArrows[i])) held[i] = true;
      if (d.wasKeyPressedThisFrame(kArrows[i])) press(kDirections[i]);
    }
    for (int pad = 0; pad < InputDevices::kMaxGamepads; ++pad) {
      if (d.isGamepadButtonDown(pad, kDpad[i])) held[i] = true;
      if (d.wasGamepadButtonPressedThisFrame(pad, kDpad[i])) press(kDirections[i]);
    }
  }
  for (int pad = 0; pad < InputDevices::kMaxGamepads && stick == MoveDirection::None; ++pad)
    stick = stickDirection(d.gamepadStick(pad, GamepadStick::Left), stickThreshold);
  if (stick != MoveDirection::None) {
    held[indexOf(stick)] = true;
    // Pushing the stick past the threshold, or swinging it over to another side, is a press.
    if (stick != stickBefore_) press(stick);
  }
  stickBefore_ = stick;

  MoveDirection dir = pressed;
  // Without a fresh press the current direction keeps priority. With Up and Right both down and Up
  // current, letting go of Up falls through to Right, which counts as a change and moves at once.
  if (dir == MoveDirection::None && held_ != MoveDirection::None && held[indexOf(held_)]) dir = held_;
  for (int i = 0; i < 4 && dir == MoveDirection::None; ++i)
    if (held[i]) dir = kDirections[i];

  if (dir == MoveDirection::None) {
    held_ = MoveDirection::None;
    heldOff_ = false;
  } else if (pressed != MoveDirection::None || dir != held_) {
    out.move = dir;
    held_ = dir;
    heldOff_ = false;
    nextRepeat_ = now + repeatDelay;
  } else if (!heldOff_ && now + 1e-9 >= nextRepeat_) {
    out.move = dir;
    // Stepping from the due time rather than from now keeps the rate steady despite late frames.
    nextRepeat_ += repeatInterval;
    // A long frame repeats once, not in a burst.
    if (nextRepeat_ <= now) nextRepeat_ = now + repeatInterval;
  }

  if (keyboard) {
    if (d.wasKeyPressedThisFrame(Key::Tab)) out.tab = d.isKeyDown(Key::LeftShift) || d.isKeyDown(Key::RightShift) ? -1 : 1;
    out.submit = d.wasKeyPressedThisFrame(Key::Enter) || d.wasKeyPressedThisFrame(Key::Space);
    out.cancel = d.wasKeyPressedThisFrame(Key::Escape);
  }
  for (int pad = 0; pad < InputDevices::kMaxGamepads; ++pad) {
    if (d.wasGamepadButtonPressedThisFrame(pad, GamepadButton::South)) out.submit = true;
    if (d.wasGamepadButtonPressedThisFrame(pad, GamepadButton::East)) out.cancel = true;
  }
  return out;
}

}  // namespace hv
