/*
 * Gathers raw input from the setters as live state and publishes it once a frame as a view that
 * stays put until the next. Setters write the live fields and raise liveChanged_; beginFrame
 * copies them to the frame fields, works out touch phases, the primary touch and taps, and then
 * reports each press to the listeners. Button, axis and touch queries read the frame side, so
 * readers within one frame agree, but whether a pad is connected is read live. Input set after
 * beginFrame is seen at the next call, and quiet frames skip the copying.
 */
#include "platform/input/InputDevices.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>

namespace hv {
namespace {

// Indexed by the value of Key, so the order must follow that enum. The assert below checks only
// how many names there are, not their order.
constexpr std::string_view kKeyNames[] = {
    "none",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "space", "enter", "escape", "tab", "backspace", "delete", "insert", "home", "end", "pageUp", "pageDown",
    "leftShift", "rightShift", "leftCtrl", "rightCtrl", "leftAlt", "rightAlt",
    "upArrow", "downArrow", "leftArrow", "rightArrow",
    "slash", "backslash", "period", "comma", "minus", "equals", "semicolon", "quote", "backquote", "leftBracket", "rightBracket",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
};
static_assert(std::size(kKeyNames) == static_cast<std::size_t>(Key::Count), "one name per key");

// The same bits, so a view that went from 0 to -0 (or holds a NaN) counts as changed.
bool sameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool sameBits(Vec2 a, Vec2 b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for a negative char, which a byte outside ASCII can be.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

std::string_view keyName(Key k) {
  auto i = static_cast<std::size_t>(k);
  return i < std::size(kKeyNames) ? kKeyNames[i] : std::string_view("none");
}

std::optional<Key> keyFromName(std::string_view name) {
  // Starts at 1 so that "none" is not accepted as the name of a key.
  for (std::size_t i = 1; i < std::size(kKeyNames); ++i)
    if (equalsIgnoreCase(kKeyNames[i], name)) return static_cast<Key>(i);
  // Other spellings in use for the same keys.
  if (equalsIgnoreCase(name, "return") || equalsIgnoreCase(name, "numpadEnter")) return Key::Enter;
  if (equalsIgnoreCase(name, "esc")) return Key::Escape;
  if (equalsIgnoreCase(name, "leftControl")) return Key::LeftCtrl;
  if (equalsIgnoreCase(name, "rightControl")) return Key::RightCtrl;
  return std::nullopt;
}

// Only a change of state leaves a mark, so repeated downs of a held button are one press. The
// marks last until latch: down and up between two frames leaves both set with down false, and the
// tap is not lost.
void InputDevices::ButtonState::set(bool d) {
  if (d && !down) pressedSince = true;
  if (!d && down) releasedSince = true;
  down = d;
}

bool InputDevices::ButtonState::latch() {
  // Compared before the copies below overwrite the old frame. A button pressed and then held
  // reports a change in two frames, first as framePressed appears and then as it clears, and none
  // after that.
  const bool changed = framePressed != pressedSince || frameReleased != releasedSince || frameDown != down;
  framePressed = pressedSince;
  frameReleased = releasedSince;
  frameDown = down;
  pressedSince = releasedSince = false;
  return changed;
}

std::uint64_t InputDevices::freshViewStamp() {
  // One count for every devices object, so a stamp never names two views, even of two objects.
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough because only the uniqueness of the number matters. Counting from 1
  // leaves 0 free to mean no view.
  return next.fetch_add(1, std::memory_order_relaxed);
}

InputDevices::InputDevices() = default;

InputDevices::Gamepad* InputDevices::pad(int index) {
  // Null for an index out of range, which setters ignore and queries answer with false or zero.
  return index >= 0 && index < kMaxGamepads ? &gamepads_[static_cast<std::size_t>(index)] : nullptr;
}
const InputDevices::Gamepad* InputDevices::pad(int index) const {
  return index >= 0 && index < kMaxGamepads ? &gamepads_[static_cast<std::size_t>(index)] : nullptr;
}

void InputDevices::setKey(Key k, bool down) {
  // Slot 0 belongs to Key::None and is never set, so asking for that key always gives false.
  if (k == Key::None || k >= Key::Count) return;
  keys_[static_cast<std::size_t>(k)].set(down);
  liveChanged_ = true;
}

bool InputDevices::setKey(std::string_view name, bool down) {
  auto k = keyFromName(name);
  if (!k) return false;
  setKey(*k, down);
  return true;
}

void InputDevices::setMouseButton(MouseButton b, bool down) {
  if (b >= MouseButton::Count) return;
  mouseButtons_[static_cast<std::size_t>(b)].set(down);
  liveChanged_ = true;
}

void InputDevices::setMousePosition(Vec2 p) {
  mousePosition_ = p;
  liveChanged_ = true;
}
void InputDevices::addMouseDelta(Vec2 d) {
  // Movements add up until beginFrame takes them: (3, 0) and then (2, 1) reach the frame as (5,
  // 1). A position, by contrast, is simply replaced.
  mouseDelta_ += d;
  liveChanged_ = true;
}
void InputDevices::addScroll(Vec2 d) {
  scroll_ += d;
  liveChanged_ = true;
}

void InputDevices::setGamepadConnected(int index, bool connected) {
  Gamepad* g = pad(index);
  if (!g) return;
  liveChanged_ = true;
  if (!connected) {
    // A pad pulled out mid-press must not leave its buttons held.
    for (auto& b : g->buttons) b.set(false);
    g->sticks[0] = g->sticks[1] = Vec2{};
    g->triggers[0] = g->triggers[1] = 0;
  }
  setConnected(*g, connected);
}

void InputDevices::setGamepadStick(int index, GamepadStick s, Vec2 v) {
  Gamepad* g = pad(index);
  if (!g) return;
  liveChanged_ = true;
  // A report from a pad counts as proof that it is connected, so no separate call has to come
  // first.
  setConnected(*g, true);
  g->sticks[static_cast<int>(s)] = Vec2::clampMagnitude(v, 1.0f);
  // Only a deflected stick makes its pad the current one; an idle pad reporting zeros must not
  // take over from the pad in use. Triggers and buttons follow the same rule.
  if (v.sqrLength() > 0) setCurrentGamepad(index);
}

void InputDevices::setGamepadTrigger(int index, GamepadTrigger t, float v) {
  Gamepad* g = pad(index);
  if (!g) return;
  liveChanged_ = true;
  setConnected(*g, true);
  g->triggers[static_cast<int>(t)] = clamp01(v);
  if (v > 0) setCurrentGamepad(index);
}

void InputDevices::setGamepadButton(int index, GamepadButton b, bool down) {
  Gamepad* g = pad(index);
  if (!g || b >= GamepadButton::Count) return;
  liveChanged_ = true;
  setConnected(*g, true);
  g->buttons[static_cast<std::size_t>(b)].set(down);
  if (down) setCurrentGamepad(index);
}

void InputDevices::setTouch(int id, Vec2 position, TouchPhase phase) {
  liveChanged_ = true;
  // Lifted touches stay in the list until beginFrame, so one id can appear twice when a finger
  // lifts and lands again between frames. Only the entry still down may be updated.
  auto it = std::find_if(liveTouches_.begin(), liveTouches_.end(),
                         [&](const LiveTouch& t) { return t.touch.id == id && !t.ended && !t.canceled; });
  // Also entered for an id with no touch still down, so a Moved for an unknown finger starts a
  // touch just as Began does.
  if (phase == TouchPhase::Began || it == liveTouches_.end()) {
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
      if (it == liveTouches_.end()) return;  // lifting a finger we never saw go down
    } else {
      if (it != liveTouches_.end()) {
        // The same id going down again means we missed its lift.
        it->ended = true;
      }
      LiveTouch t;
      t.touch.id = id;
      t.touch.position = t.touch.startPosition = position;
      // Starting the frame position at the landing point makes the first delta cover only movement
      // since then, not a jump from zero.
      t.framePosition = position;
      t.began = true;
      liveTouches_.push_back(t);
      return;
    }
  }
  // Flags are gathered instead of setting the phase, since several events may arrive before the
  // frame; beginFrame picks one phase from them.
  it->touch.position = position;
  if (phase == TouchPhase::Moved) it->moved = true;
  if (phase == TouchPhase::Ended) it->ended = true;
  if (phase == TouchPhase::Canceled) it->canceled = true;
}

void InputDevices::releaseAll() {
  liveChanged_ = true;
  for (auto& k : keys_) k.set(false);
  for (auto& b : mouseButtons_) b.set(false);
  for (auto& g : gamepads_)
    for (auto& b : g.buttons) b.set(false);
  // Canceled rather than ended, so that letting go of everything cannot be taken for a tap.
  for (auto& t : liveTouches_) t.canceled = true;
}

void InputDevices::beginFrame(double realTime) {
  // Advanced before the early return below, so the frame number and time move on in quiet frames
  // too.
  frame_++;
  frameTime_ = realTime;
  // Nothing set since the last frame, and that frame held nothing that lasts one frame only
  // (a press, a release, a movement, a touch): latching would give the same view again.
  if (!liveChanged_ && !frameEvents_ && liveTouches_.empty() && frameTouches_.empty() && !primaryTapped_) return;
  // Cleared before the listeners run, so input that a listener sets raises it again and is picked
  // up next frame.
  liveChanged_ = false;
  std::vector<ButtonPress> presses;
  // Touches read the frame's time, so a frame with any touch in it, or just after one, is a
  // new view.
  bool changed = !frameTouches_.empty() || !liveTouches_.empty() || primaryTapped_;

  for (std::size_t i = 0; i < keys_.size(); ++i) {
    // latch must run for each button even once changed is true, which |= ensures; a
    // short-circuiting || would skip it and leave old presses in place.
    changed |= keys_[i].latch();
    if (keys_[i].framePressed) {
      ButtonPress p;
      p.device = InputDeviceKind::Keyboard;
      p.key = static_cast<Key>(i);
      presses.push_back(p);
    }
  }
  for (std::size_t i = 0; i < mouseButtons_.size(); ++i) {
    changed |= mouseButtons_[i].latch();
    if (mouseButtons_[i].framePressed) {
      ButtonPress p;
      p.device = InputDeviceKind::Mouse;
      p.mouseButton = static_cast<MouseButton>(i);
      presses.push_back(p);
    }
  }
  // Compared before the copies, as with the sticks below; afterwards the two sides would always
  // match.
  changed |= !sameBits(frameMousePosition_, mousePosition_) || !sameBits(frameMouseDelta_, mouseDelta_) ||
             !sameBits(frameScroll_, scroll_);
  frameMousePosition_ = mousePosition_;
  frameMouseDelta_ = mouseDelta_;
  frameScroll_ = scroll_;
  // Movement and scroll belong to one frame, so they restart from zero, while the position carries
  // over.
  mouseDelta_ = scroll_ = Vec2{};

  for (int g = 0; g < kMaxGamepads; ++g) {
    Gamepad& pad = gamepads_[static_cast<std::size_t>(g)];
    changed |= !sameBits(pad.frameSticks[0], pad.sticks[0]) || !sameBits(pad.frameSticks[1], pad.sticks[1]) ||
               !sameBits(pad.frameTriggers[0], pad.triggers[0]) || !sameBits(pad.frameTriggers[1], pad.triggers[1]);
    pad.frameSticks[0] = pad.sticks[0];
    pad.frameSticks[1] = pad.sticks[1];
    pad.frameTriggers[0] = pad.triggers[0];
    pad.frameTriggers[1] = pad.triggers[1];
    for (std::size_t i = 0; i < pad.buttons.size(); ++i) {
      changed |= pad.buttons[i].latch();
      if (pad.buttons[i].framePressed) {
        ButtonPress p;
        p.device = InputDeviceKind::Gamepad;
        p.gamepad = g;
        p.gamepadButton = static_cast<GamepadButton>(i);
        presses.push_back(p);
      }
    }
  }

  // Touches: those lifted before this frame leave; the rest get their phase for this frame.
  primaryTapped_ = false;
  frameTouches_.clear();
  // Worked out before the main loop, which clears began and would make new touches look like old
  // ones.
  bool anyActiveBefore = false;
  for (auto& t : liveTouches_)
    if (!t.began && t.touch.active()) anyActiveBefore = true;
  for (auto& t : liveTouches_) {
    if (t.began) {
      t.touch.startTime = realTime;
      // Becomes primary only when there is no primary and no earlier finger is down. If fingers 1
      // and 2 are down and 1 lifts, 2 is not promoted, and a finger 3 landing while 2 stays down
      // is not primary either. A negative id stands for no primary.
      if (primaryTouchId_ < 0 && !anyActiveBefore) {
        primaryTouchId_ = t.touch.id;
        t.touch.isPrimary = true;
      }
      ButtonPress p;
      p.device = InputDeviceKind::Touchscreen;
      p.touchId = t.touch.id;
      presses.push_back(p);
    }
    t.touch.delta = t.touch.position - t.framePosition;
    t.framePosition = t.touch.position;
    // The order of these tests is the priority: a lift hides the start, so a touch that begins and
    // ends before one frame is published as Ended with this frame's start time.
    // InputControl::pressedDuringFrame relies on that.
    if (t.canceled) t.touch.phase = TouchPhase::Canceled;
    else if (t.ended) t.touch.phase = TouchPhase::Ended;
    else if (t.began) t.touch.phase = TouchPhase::Began;
    else if (t.moved) t.touch.phase = TouchPhase::Moved;
    else t.touch.phase = TouchPhase::Stationary;
    if (t.touch.isPrimary && t.touch.phase == TouchPhase::Ended) {
      // Time is measured between frames, so a touch within a single frame lasts 0 and is quick.
      // The small margin keeps rounding in the subtraction from rejecting a touch of exactly
      // kTapTime.
      bool quick = realTime - t.touch.startTime <= kTapTime + 1e-9;
      bool still = Vec2::distance(t.touch.position, t.touch.startPosition) <= kTapRadius;
      primaryTapped_ = quick && still;
    }
    t.began = t.moved = false;
    // A copy, so a lifted touch can be read for this one frame although the loop below removes it
    // from the live list.
    frameTouches_.push_back(t.touch);
  }
  for (auto it = liveTouches_.begin(); it != liveTouches_.end();) {
    if (it->ended || it->canceled) {
      // The id alone is not enough, since two entries may share it; only the one marked primary
      // gives up the role.
      if (it->touch.id == primaryTouchId_ && it->touch.isPrimary) primaryTouchId_ = -1;
      it = liveTouches_.erase(it);
    } else {
      ++it;
    }
  }

  if (changed) viewChanged();
  // Notes whether this view holds anything that must vanish next frame. If so, the next beginFrame
  // has to latch even with no new input, or a press would repeat forever. Releases are added
  // below.
  frameEvents_ = !presses.empty() || std::bit_cast<std::uint64_t>(frameMouseDelta_) != 0 ||
                 std::bit_cast<std::uint64_t>(frameScroll_) != 0;
  for (const auto& k : keys_) frameEvents_ = frameEvents_ || k.frameReleased;
  for (const auto& b : mouseButtons_) frameEvents_ = frameEvents_ || b.frameReleased;
  for (const auto& g : gamepads_)
    for (const auto& b : g.buttons) frameEvents_ = frameEvents_ || b.frameReleased;

  if (!presses.empty() && !listeners_.empty()) {
    auto listeners = listeners_;  // a listener may remove itself
    // Runs last, so a listener that queries the devices sees the finished frame. The calls go
    // through the copy, which keeps a function alive while it removes itself. The lookup in the
    // real list skips a listener removed by an earlier call, and one added now is not in the copy
    // and waits for a later frame.
    for (const auto& p : presses)
      for (const auto& l : listeners)
        if (std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == l.id; })) l.fn(p);
  }
}

bool InputDevices::isKeyDown(Key k) const { return k < Key::Count && keys_[static_cast<std::size_t>(k)].frameDown; }
bool InputDevices::wasKeyPressedThisFrame(Key k) const { return k < Key::Count && keys_[static_cast<std::size_t>(k)].framePressed; }
bool InputDevices::wasKeyReleasedThisFrame(Key k) const { return k < Key::Count && keys_[static_cast<std::size_t>(k)].frameReleased; }
bool InputDevices::anyKeyDown() const {
  return std::any_of(keys_.begin() + 1, keys_.end(), [](const ButtonState& b) { return b.frameDown; });
}
bool InputDevices::anyKeyPressedThisFrame() const {
  return std::any_of(keys_.begin() + 1, keys_.end(), [](const ButtonState& b) { return b.framePressed; });
}

bool InputDevices::isMouseButtonDown(MouseButton b) const {
  return b < MouseButton::Count && mouseButtons_[static_cast<std::size_t>(b)].frameDown;
}
bool InputDevices::wasMouseButtonPressedThisFrame(MouseButton b) const {
  return b < MouseButton::Count && mouseButtons_[static_cast<std::size_t>(b)].framePressed;
}
bool InputDevices::wasMouseButtonReleasedThisFrame(MouseButton b) const {
  return b < MouseButton::Count && mouseButtons_[static_cast<std::size_t>(b)].frameReleased;
}

bool InputDevices::gamepadConnected(int index) const {
  const Gamepad* g = pad(index);
  return g && g->connected;
}
int InputDevices::gamepadCount() const {
  return static_cast<int>(std::count_if(gamepads_.begin(), gamepads_.end(), [](const Gamepad& g) { return g.connected; }));
}
Vec2 InputDevices::gamepadStick(int index, GamepadStick s) const {
  const Gamepad* g = pad(index);
  // A disconnected pad reads zero at once, even if its last frame values are still stored.
  return g && g->connected ? g->frameSticks[static_cast<int>(s)] : Vec2{};
}
float InputDevices::gamepadTrigger(int index, GamepadTrigger t) const {
  const Gamepad* g = pad(index);
  return g && g->connected ? g->frameTriggers[static_cast<int>(t)] : 0.0f;
}
bool InputDevices::isGamepadButtonDown(int index, GamepadButton b) const {
  const Gamepad* g = pad(index);
  // Buttons do not ask whether the pad is connected, so the releases made by setGamepadConnected
  // when it is pulled out still show in the next frame.
  return g && b < GamepadButton::Count && g->buttons[static_cast<std::size_t>(b)].frameDown;
}
bool InputDevices::wasGamepadButtonPressedThisFrame(int index, GamepadButton b) const {
  const Gamepad* g = pad(index);
  return g && b < GamepadButton::Count && g->buttons[static_cast<std::size_t>(b)].framePressed;
}
bool InputDevices::wasGamepadButtonReleasedThisFrame(int index, GamepadButton b) const {
  const Gamepad* g = pad(index);
  return g && b < GamepadButton::Count && g->buttons[static_cast<std::size_t>(b)].frameReleased;
}

int InputDevices::touchCount() const {
  // The frame's list also holds touches that lifted in this frame, hence the filter.
  return static_cast<int>(std::count_if(frameTouches_.begin(), frameTouches_.end(), [](const Touch& t) { return t.active(); }));
}

// The pointer leads into frameTouches_, so it must not be kept past the next beginFrame, which
// rebuilds that list.
const Touch* InputDevices::primaryTouch() const {
  for (const auto& t : frameTouches_)
    if (t.isPrimary) return &t;
  return nullptr;
}

int InputDevices::addAnyButtonListener(AnyButtonListener l) {
  // Ids come from a counter and stay the same when other listeners are removed, which an index
  // would not.
  int id = nextListenerId_++;
  listeners_.push_back({id, std::move(l)});
  return id;
}

void InputDevices::removeAnyButtonListener(int id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const Listener& x) { return x.id == id; }), listeners_.end());
}

}  // namespace hv
