/*
 * Turns a binding path into a small value, a kind with up to two integers, and reads that control
 * from the devices' current frame. The string work is done once in parse, so read and
 * pressedDuringFrame only switch on the kind and cast the integers back to the key, button, stick
 * or trigger that parse stored. read gives the state held at the frame, while pressedDuringFrame
 * tells what went down within it, so a quick press and release may show only in the second.
 * Gamepad controls store no pad: the current one is looked up at each read.
 */
#include "platform/input/InputControl.h"

#include <algorithm>
#include <cctype>

namespace hv {
namespace {

std::string lower(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

struct NamedButton {
  const char* name;
  int value;
};

// Names are in lower case because they are compared with the lowered path. "press" is a second
// name for the left button, which lets "<Pointer>/press" work.
constexpr NamedButton kMouseButtons[] = {
    {"leftbutton", static_cast<int>(MouseButton::Left)},       {"rightbutton", static_cast<int>(MouseButton::Right)},
    {"middlebutton", static_cast<int>(MouseButton::Middle)},   {"backbutton", static_cast<int>(MouseButton::Back)},
    {"forwardbutton", static_cast<int>(MouseButton::Forward)}, {"press", static_cast<int>(MouseButton::Left)},
};

// The d-pad names contain a slash: parse cuts the path only after '>', so "dpad/up" arrives here
// whole.
constexpr NamedButton kGamepadButtons[] = {
    {"buttonsouth", static_cast<int>(GamepadButton::South)},          {"buttoneast", static_cast<int>(GamepadButton::East)},
    {"buttonwest", static_cast<int>(GamepadButton::West)},            {"buttonnorth", static_cast<int>(GamepadButton::North)},
    {"leftshoulder", static_cast<int>(GamepadButton::LeftShoulder)},  {"rightshoulder", static_cast<int>(GamepadButton::RightShoulder)},
    {"start", static_cast<int>(GamepadButton::Start)},                {"select", static_cast<int>(GamepadButton::Select)},
    {"leftstickpress", static_cast<int>(GamepadButton::LeftStickPress)},
    {"rightstickpress", static_cast<int>(GamepadButton::RightStickPress)},
    {"dpad/up", static_cast<int>(GamepadButton::DpadUp)},             {"dpad/down", static_cast<int>(GamepadButton::DpadDown)},
    {"dpad/left", static_cast<int>(GamepadButton::DpadLeft)},         {"dpad/right", static_cast<int>(GamepadButton::DpadRight)},
};

float pressValue(bool down) { return down ? 1.0f : 0.0f; }

}  // namespace

std::optional<InputControl> InputControl::parse(std::string_view path) {
  if (path.size() < 3 || path.front() != '<') return std::nullopt;
  auto close = path.find('>');
  // The length test keeps path[close + 1] in range: "<Mouse>" has 7 characters with '>' at 6, and
  // 8 > 7 rejects it. "<Mouse>/" passes with an empty control, which then matches no name below.
  if (close == std::string_view::npos || close + 2 > path.size() || path[close + 1] != '/') return std::nullopt;
  std::string device = lower(path.substr(1, close - 1));
  std::string_view rawControl = path.substr(close + 2);
  std::string control = lower(rawControl);
  InputControl c;

  if (device == "keyboard") {
    if (control == "anykey") { c.kind_ = Kind::AnyKey; return c; }
    // These names mean either side of the keyboard and belong to no single key, so they are
    // handled before the key lookup and are the only ones to fill b_.
    if (control == "shift" || control == "ctrl" || control == "alt") {
      c.kind_ = Kind::KeyPair;
      Key l = control == "shift" ? Key::LeftShift : control == "ctrl" ? Key::LeftCtrl : Key::LeftAlt;
      Key r = control == "shift" ? Key::RightShift : control == "ctrl" ? Key::RightCtrl : Key::RightAlt;
      c.a_ = static_cast<int>(l);
      c.b_ = static_cast<int>(r);
      return c;
    }
    auto k = keyFromName(control);
    if (!k) return std::nullopt;
    c.kind_ = Kind::Key;
    c.a_ = static_cast<int>(*k);
    return c;
  }
  if (device == "mouse" || device == "pointer") {
    if (control == "delta") { c.kind_ = Kind::MouseDelta; return c; }
    if (control == "position") { c.kind_ = Kind::MousePosition; return c; }
    // A pointer shares movement, position and buttons with the mouse, but has no scroll controls.
    if (device == "mouse") {
      if (control == "scroll") { c.kind_ = Kind::MouseScroll; return c; }
      if (control == "scroll/up") { c.kind_ = Kind::MouseScrollUp; return c; }
      if (control == "scroll/down") { c.kind_ = Kind::MouseScrollDown; return c; }
      if (control == "scroll/left") { c.kind_ = Kind::MouseScrollLeft; return c; }
      if (control == "scroll/right") { c.kind_ = Kind::MouseScrollRight; return c; }
    }
    for (const auto& b : kMouseButtons)
      if (control == b.name) {
        c.kind_ = Kind::MouseButton;
        c.a_ = b.value;
        return c;
      }
    return std::nullopt;
  }
  if (device == "gamepad") {
    for (int s = 0; s < 2; ++s) {
      std::string base = s == 0 ? "leftstick" : "rightstick";
      // read casts this 0 or 1 to GamepadStick, so it has to agree with that enum's values for
      // left and right. When no stick name matches, a_ is left at 1 and the trigger and button
      // branches overwrite it.
      c.a_ = s;
      if (control == base) { c.kind_ = Kind::GamepadStick; return c; }
      if (control == base + "/up") { c.kind_ = Kind::GamepadStickUp; return c; }
      if (control == base + "/down") { c.kind_ = Kind::GamepadStickDown; return c; }
      if (control == base + "/left") { c.kind_ = Kind::GamepadStickLeft; return c; }
      if (control == base + "/right") { c.kind_ = Kind::GamepadStickRight; return c; }
    }
    if (control == "lefttrigger" || control == "righttrigger") {
      c.kind_ = Kind::GamepadTrigger;
      c.a_ = control == "lefttrigger" ? 0 : 1;
      return c;
    }
    for (const auto& b : kGamepadButtons)
      if (control == b.name) {
        c.kind_ = Kind::GamepadButton;
        c.a_ = b.value;
        return c;
      }
    return std::nullopt;
  }
  if (device == "touchscreen") {
    if (control == "primarytouch/press" || control == "press") { c.kind_ = Kind::TouchPrimaryPress; return c; }
    if (control == "primarytouch/tap" || control == "primarytouch/taps") { c.kind_ = Kind::TouchPrimaryTap; return c; }
    if (control == "primarytouch/position" || control == "position") { c.kind_ = Kind::TouchPrimaryPosition; return c; }
    if (control == "primarytouch/delta" || control == "delta") { c.kind_ = Kind::TouchPrimaryDelta; return c; }
    return std::nullopt;
  }
  return std::nullopt;
}

// True for the kinds whose read may fill both components; the others put their value in x and
// leave y at 0. A new two-dimensional kind must be added here, as the default answers false.
bool InputControl::isVector() const {
  switch (kind_) {
    case Kind::MousePosition:
    case Kind::MouseDelta:
    case Kind::MouseScroll:
    case Kind::GamepadStick:
    case Kind::TouchPrimaryPosition:
    case Kind::TouchPrimaryDelta:
      return true;
    default:
      return false;
  }
}

// Independent of isVector: the four scroll directions are amounts too, though each is a single
// number.
bool InputControl::isDelta() const {
  switch (kind_) {
    case Kind::MouseDelta:
    case Kind::MouseScroll:
    case Kind::MouseScrollUp:
    case Kind::MouseScrollDown:
    case Kind::MouseScrollLeft:
    case Kind::MouseScrollRight:
    case Kind::TouchPrimaryDelta:
      return true;
    default:
      return false;
  }
}

Vec2 InputControl::read(const InputDevices& d) const {
  // Every action reads its controls every frame: the gamepad and the primary touch are looked
  // up only by the controls that read them.
  auto stick = [&] { return d.gamepadStick(d.currentGamepad(), static_cast<GamepadStick>(a_)); };
  auto primary = [&] { return d.primaryTouch(); };
  switch (kind_) {
    case Kind::Key: return {pressValue(d.isKeyDown(static_cast<Key>(a_))), 0};
    case Kind::KeyPair:
      return {pressValue(d.isKeyDown(static_cast<Key>(a_)) || d.isKeyDown(static_cast<Key>(b_))), 0};
    case Kind::AnyKey: return {pressValue(d.anyKeyDown()), 0};
    case Kind::MouseButton: return {pressValue(d.isMouseButtonDown(static_cast<MouseButton>(a_))), 0};
    case Kind::MousePosition: return d.mousePosition();
    case Kind::MouseDelta: {
      Vec2 v = d.mouseDelta();
      if (const Touch* p = primary(); p && p->active()) v += p->delta;
      return v;
    }
    case Kind::MouseScroll: return d.scroll();
    // Each half of an axis reads as a value that is never negative: a vertical scroll of -3 gives
    // 0 for up and 3 for down. The stick directions below work the same way.
    case Kind::MouseScrollUp: return {std::max(0.0f, d.scroll().y), 0};
    case Kind::MouseScrollDown: return {std::max(0.0f, -d.scroll().y), 0};
    case Kind::MouseScrollLeft: return {std::max(0.0f, -d.scroll().x), 0};
    case Kind::MouseScrollRight: return {std::max(0.0f, d.scroll().x), 0};
    case Kind::GamepadStick: return stick();
    case Kind::GamepadStickUp: return {std::max(0.0f, stick().y), 0};
    case Kind::GamepadStickDown: return {std::max(0.0f, -stick().y), 0};
    case Kind::GamepadStickLeft: return {std::max(0.0f, -stick().x), 0};
    case Kind::GamepadStickRight: return {std::max(0.0f, stick().x), 0};
    case Kind::GamepadTrigger: return {d.gamepadTrigger(d.currentGamepad(), static_cast<GamepadTrigger>(a_)), 0};
    case Kind::GamepadButton: return {pressValue(d.isGamepadButtonDown(d.currentGamepad(), static_cast<GamepadButton>(a_))), 0};
    case Kind::TouchPrimaryPress: {
      const Touch* p = primary();
      return {pressValue(p && p->active()), 0};
    }
    case Kind::TouchPrimaryTap: return {pressValue(d.primaryTouchTapped()), 0};
    case Kind::TouchPrimaryPosition: {
      const Touch* p = primary();
      // Unlike the press, position and delta do not ask active(), so the frame in which the finger
      // lifts still gives its last place and movement. With no primary touch both are zero.
      return p ? p->position : Vec2{};
    }
    case Kind::TouchPrimaryDelta: {
      const Touch* p = primary();
      return p ? p->delta : Vec2{};
    }
  }
  return {};
}

bool InputControl::pressedDuringFrame(const InputDevices& d) const {
  int pad = d.currentGamepad();
  switch (kind_) {
    case Kind::Key: return d.wasKeyPressedThisFrame(static_cast<Key>(a_));
    case Kind::KeyPair:
      return d.wasKeyPressedThisFrame(static_cast<Key>(a_)) || d.wasKeyPressedThisFrame(static_cast<Key>(b_));
    case Kind::AnyKey: return d.anyKeyPressedThisFrame();
    case Kind::MouseButton: return d.wasMouseButtonPressedThisFrame(static_cast<MouseButton>(a_));
    case Kind::GamepadButton: return d.wasGamepadButtonPressedThisFrame(pad, static_cast<GamepadButton>(a_));
    case Kind::TouchPrimaryTap: return d.primaryTouchTapped();
    case Kind::TouchPrimaryPress: {
      const Touch* p = d.primaryTouch();
      // A finger that lands and lifts between two frames has phase Ended, never Began, and is
      // known by its start time. beginFrame sets startTime and the frame's time from the same
      // number, so exact comparison works: down and up before the frame at 5.0 gives 5.0 == 5.0,
      // while a touch from 5.0 lifted at 5.1 does not count as a press.
      return p && (p->phase == TouchPhase::Began || (p->phase == TouchPhase::Ended && p->startTime == d.frameTime()));
    }
    // Sticks, triggers, scroll and movement keep no press event, so any value other than zero
    // counts, in each frame it lasts and not just the first.
    default: return read(d).length() > 0;
  }
}

}  // namespace hv
