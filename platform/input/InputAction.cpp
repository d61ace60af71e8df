/*
 * Turns device readings into one action's value, phase and callbacks. An update reads the sources
 * that buildSources made, takes the value of the strongest, and hands the press state to step,
 * which moves the phase and reports through fire. Callbacks may disable the action in the middle
 * of this, so step and fire return false to make their callers stop before they write over the
 * reset state. The sources point into the bindings, so buildSources has to run after the last
 * binding is added and before the first update.
 */
#include "platform/input/InputAction.h"

#include <algorithm>
#include <bit>
#include <cctype>

#include "platform/input/InputActionAsset.h"
#include "platform/input/InputActionMap.h"

namespace hv {
namespace {

// Timers compare real seconds summed frame by frame; this keeps a 2 s hold from missing its
// frame by a rounding error.
constexpr double kTimeSlack = 1e-6;

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII text.
std::string lower(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

// Drops the parameter list, so "2DVector(mode=2)" gives "2dvector". A path without a parenthesis
// is only lowercased.
std::string compositeType(const std::string& path) {
  std::string t = lower(path);
  auto open = t.find('(');
  return open == std::string::npos ? t : t.substr(0, open);
}

}  // namespace

const char* toString(InputActionPhase p) {
  switch (p) {
    case InputActionPhase::Disabled: return "Disabled";
    case InputActionPhase::Waiting: return "Waiting";
    case InputActionPhase::Started: return "Started";
    case InputActionPhase::Performed: return "Performed";
    case InputActionPhase::Canceled: return "Canceled";
  }
  return "?";
}

// Uses the press point of the action's own interaction, even when a binding with another one
// caused the callback. It compares the length, so an axis at -1 counts as pressed just as +1 does.
bool InputActionContext::readValueAsButton() const {
  float press = action ? action->interaction().effectivePressPoint() : InputInteraction::kDefaultPressPoint;
  return value.length() >= press;
}

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type)
    : map_(map), name_(std::move(name)), type_(type) {}

bool InputAction::enabled() const { return map_.enabled(); }

// Nothing here stores Disabled in phase_; it is derived from the map, and a reset action rests in
// Waiting.
InputActionPhase InputAction::phase() const { return enabled() ? phase_ : InputActionPhase::Disabled; }

// Ids only count up and are not handed out again, which lets fire recognise a removed subscriber
// by its id alone.
InputAction::Subscription InputAction::subscribe(InputActionPhase p, InputActionCallback cb) {
  Subscription id = nextSubscription_++;
  subscribers_.push_back({id, p, std::move(cb)});
  return id;
}

// An id that is unknown or already removed changes nothing. Callbacks may call this, because fire
// walks a copy of the list.
void InputAction::unsubscribe(Subscription s) {
  subscribers_.erase(std::remove_if(subscribers_.begin(), subscribers_.end(), [&](const Subscriber& x) { return x.id == s; }),
                     subscribers_.end());
}

// Makes one source per plain binding or composite and folds parts into the composite before them:
// a composite, its four parts and a plain key give two sources. Sources keep pointers into
// bindings_ and to interaction_, so any change to bindings_ afterwards needs a rebuild.
void InputAction::buildSources() {
  sources_.clear();
  auto readOf = [](const InputBinding& b) {
    return BindingRead{b.control, b.processorList.empty() ? nullptr : &b.processorList};
  };
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    if (bindings_[i].isPartOfComposite) {
      if (!sources_.empty() && bindings_[sources_.back().binding].isComposite) {
        Source& s = sources_.back();
        s.parts.push_back(i);
        s.partReads.push_back(readOf(bindings_[i]));
        // Part names match in any letter case. An unmatched name keeps the role Other, which
        // readSource never asks for, so that part adds nothing to the value.
        std::string n = lower(bindings_[i].name);
        PartRole role = PartRole::Other;
        for (auto [name, r] : {std::pair{"up", PartRole::Up}, {"down", PartRole::Down}, {"left", PartRole::Left},
                               {"right", PartRole::Right}, {"negative", PartRole::Negative}, {"positive", PartRole::Positive},
                               {"modifier", PartRole::Modifier}, {"button", PartRole::Button}})
          if (n == name) role = r;
        s.roles.push_back(role);
      }
      continue;
    }
    Source s;
    s.binding = i;
    s.read = readOf(bindings_[i]);
    s.isComposite = bindings_[i].isComposite;
    // A binding's own interaction replaces the action's; the two are not combined.
    s.interaction = bindings_[i].hasInteraction ? &bindings_[i].interaction : &interaction_;
    if (const InputBinding& b = bindings_[i]; b.isComposite) {
      std::string type = compositeType(b.path);
      if (type == "2dvector" || type == "dpad") s.composite = CompositeType::Vector2;
      else if (type == "1daxis" || type == "axis") s.composite = CompositeType::Axis;
      else if (type == "buttonwithonemodifier" || type == "onemodifier") s.composite = CompositeType::OneModifier;
      // The 5 skips the length of "mode=", and atoi stops at the first character that is no digit,
      // so "mode=2)" gives 2. Text that is no number gives 0, the default mode.
      if (auto m = b.path.find("mode="); m != std::string::npos) s.mode = std::atoi(b.path.c_str() + m + 5);
    }
    sources_.push_back(s);
  }
  // Button and PassThrough actions always go through the press phases. A Value action does so only
  // if it, or the binding behind one of its sources, has an interaction; interactions on composite
  // parts do not count here.
  buttonLike_ = type_ != InputActionType::Value || hasInteraction_ ||
                std::any_of(sources_.begin(), sources_.end(), [&](const Source& s) { return bindings_[s.binding].hasInteraction; });
}

const InputInteraction& InputAction::interactionOf(const Source& s) const { return *s.interaction; }

// Without a control this returns before touching pressedDuringFrame, so callers must set their
// flag to false first. Processors run in list order, each on the result of the one before, and do
// not affect the flag.
Vec2 InputAction::readPart(const BindingRead& b, const InputDevices& d, bool* pressedDuringFrame) {
  if (!b.control) return {};
  Vec2 v = b.control->read(d);
  if (b.processors)
    for (const auto& p : *b.processors) v = p.apply(v);
  if (pressedDuringFrame) *pressedDuringFrame = b.control->pressedDuringFrame(d);
  return v;
}

// Leaves Reading::pressed for updateFrom to decide, since that depends on the action's type and
// interaction. The source is not const because a modifier composite keeps its armed flag between
// frames.
InputAction::Reading InputAction::readSource(Source& s, const InputDevices& d) {
  Reading r;
  if (!s.isComposite) {
    r.value = readPart(s.read, d, &r.pressedDuringFrame);
    r.delta = s.read.control && s.read.control->isDelta();
  } else {
    // Several parts may share a role, such as two keys for "up": the strongest gives the value,
    // and a press of any of them sets the flag. Only x is returned.
    auto partNamed = [&](PartRole role, bool* pressed) {
      Vec2 best;
      bool any = false;
      for (std::size_t i = 0; i < s.parts.size(); ++i) {
        if (s.roles[i] != role) continue;
        bool pd = false;
        Vec2 v = readPart(s.partReads[i], d, &pd);
        if (v.length() > best.length()) best = v;
        any = any || pd;
      }
      if (pressed) *pressed = any;
      return best.x;
    };
    if (s.composite == CompositeType::Vector2) {
      bool pu = false, pd = false, pl = false, pr = false;
      float up = partNamed(PartRole::Up, &pu), down = partNamed(PartRole::Down, &pd), left = partNamed(PartRole::Left, &pl),
            right = partNamed(PartRole::Right, &pr);
      // Mode 2 keeps the parts' analogue values; the others read each part as on or off, and
      // the default also brings diagonals back to unit length.
      int mode = s.mode;
      if (mode != 2) {
        auto digital = [](float v) { return v >= InputInteraction::kDefaultPressPoint ? 1.0f : 0.0f; };
        up = digital(up), down = digital(down), left = digital(left), right = digital(right);
      }
      // Opposite directions cancel out. Up and right held together give (1, 1), which mode 0
      // scales to about (0.71, 0.71); other modes leave it as it is.
      r.value = Vec2{right - left, up - down};
      if (mode == 0 && r.value.length() > 1.0f) r.value = r.value.normalized();
      r.pressedDuringFrame = pu || pd || pl || pr;
    } else if (s.composite == CompositeType::Axis) {
      bool pn = false, pp = false;
      float negative = partNamed(PartRole::Negative, &pn), positive = partNamed(PartRole::Positive, &pp);
      // The parts stay analogue here: positive 0.7 against negative 0.2 gives 0.5.
      r.value = Vec2{positive - negative, 0};
      r.pressedDuringFrame = pn || pp;
    } else if (s.composite == CompositeType::OneModifier) {
      bool modifierPressed = false, buttonPressed = false;
      float modifier = partNamed(PartRole::Modifier, &modifierPressed);
      float button = partNamed(PartRole::Button, &buttonPressed);
      bool modifierHeld = modifier >= InputInteraction::kDefaultPressPoint;
      bool buttonHeld = button >= InputInteraction::kDefaultPressPoint;
      // The chord counts only when the button goes down while the modifier is held: pressing
      // the modifier onto a held button does nothing.
      if (buttonPressed && (modifierHeld || modifierPressed)) s.armed = true;
      // Once armed, the chord lasts until either part is up. Letting go of the modifier and
      // pressing it again with the button still down does not arm it again; the button has to go
      // down anew.
      if (!buttonHeld && !buttonPressed) s.armed = false;
      if (!modifierHeld && !modifierPressed) s.armed = false;
      // If the chord was pressed and released between two frames the value is 0, yet the flag
      // below still reports the press, so updateFrom can treat it as a short tap.
      r.value = Vec2{s.armed && modifierHeld && buttonHeld ? button : 0.0f, 0};
      r.pressedDuringFrame = s.armed && buttonPressed;
    }
    // These are the composite's own processors, applied to the combined value; each part's
    // processors already ran in readPart.
    if (s.read.processors)
      for (const auto& p : *s.read.processors) r.value = p.apply(r.value);
  }
  r.magnitude = r.value.length();
  return r;
}

// Drops a press under way without giving a canceled callback. Subscribers stay. Clearing the two
// view stamps matters, because otherwise the next update could be skipped as steady although the
// state has just changed. startTime_ and active_ may stay stale, as the next press sets them
// again.
void InputAction::resetState() {
  lastView_ = steadyView_ = 0;
  phase_ = InputActionPhase::Waiting;
  value_ = lastPerformedValue_ = Vec2{};
  valueIsDelta_ = false;
  pressed_ = lastPressed_ = false;
  waitForRelease_ = false;
  pressedThisFrame_ = releasedThisFrame_ = performedThisFrame_ = false;
  for (auto& s : sources_) s.armed = false;
}

// With no devices, or when the action asks for an initial state check, this is a plain reset, and
// a control already held then counts as a press at the first update.
void InputAction::armOnEnable(const InputDevices* d) {
  resetState();
  if (!d || initialStateCheck_) return;
  // A button held as the copy is enabled is not a press of this copy.
  for (auto& s : sources_) {
    if (s.isComposite) continue;
    if (s.read.control && s.read.control->read(*d).length() >= interactionOf(s).effectivePressPoint()) waitForRelease_ = true;
  }
  // Makes the first update see no new edge, so wasPressedThisFrame stays false for the held
  // button. Its later release still sets the released flag.
  lastPressed_ = waitForRelease_;
}

// Callers set phase_ before calling, so callbacks see the new phase. The counter rises even
// without subscribers, which keeps update from taking an update with a transition for a steady
// one.
bool InputAction::fire(InputActionPhase p, double now) {
  ++fires_;
  if (!enabled()) return false;
  if (p == InputActionPhase::Performed) {
    performedThisFrame_ = true;
    lastPerformedValue_ = value_;
  }
  if (subscribers_.empty()) return true;
  InputActionContext ctx;
  ctx.action = this;
  ctx.phase = p;
  ctx.time = now;
  ctx.startTime = startTime_;
  ctx.value = value_;
  auto subs = subscribers_;  // callbacks may subscribe or unsubscribe
  for (const auto& s : subs) {
    if (s.phase != p) continue;
    // If the first callback unsubscribes the second, the second is still in the copy but must not
    // run. One subscribed during the loop is not in the copy and waits for the next event.
    bool still = std::any_of(subscribers_.begin(), subscribers_.end(), [&](const Subscriber& x) { return x.id == s.id; });
    if (!still) continue;
    s.fn(ctx);
    if (!enabled()) return false;
  }
  return true;
}

// Makes one transition per call, except that a press which needs no timing goes through Started to
// Performed at once.
bool InputAction::step(bool pressed, double now) {
  using K = InputInteraction::Kind;
  // Swallows the rest of a press that must not count. The release ends the wait but gives no
  // callback itself.
  if (waitForRelease_) {
    if (!pressed) waitForRelease_ = false;
    return true;
  }
  const double held = now - startTime_;
  switch (phase_) {
    case InputActionPhase::Disabled:
    case InputActionPhase::Canceled:
    case InputActionPhase::Waiting:
      if (!pressed) return true;
      startTime_ = now;
      phase_ = InputActionPhase::Started;
      // Going on after a callback disabled the action would put Performed over the Waiting that
      // the reset left.
      if (!fire(InputActionPhase::Started, now)) return false;
      if (active_.kind == K::Default || active_.kind == K::Press ||
          (active_.kind == K::Hold && active_.effectiveDuration() <= 0)) {
        phase_ = InputActionPhase::Performed;
        return fire(InputActionPhase::Performed, now);
      }
      return true;
    case InputActionPhase::Started:
      if (active_.kind == K::Tap) {
        // With a Tap of 0.2 s, a release after 0.15 s performs. If the button is still down at
        // 0.25 s the tap is canceled right then, without waiting for the release.
        bool inTime = held <= active_.effectiveDuration() + kTimeSlack;
        if (!pressed) {
          phase_ = InputActionPhase::Waiting;
          return fire(inTime ? InputActionPhase::Performed : InputActionPhase::Canceled, now);
        }
        if (!inTime) {
          phase_ = InputActionPhase::Waiting;
          // Without this the button, still held, would start a new tap on the next update.
          waitForRelease_ = true;
          return fire(InputActionPhase::Canceled, now);
        }
        return true;
      }
      // Release is checked before the duration, so a Hold let go on the very update that completes
      // it is canceled, not performed.
      if (!pressed) {
        phase_ = InputActionPhase::Waiting;
        return fire(InputActionPhase::Canceled, now);
      }
      if (active_.kind == K::Hold && held + kTimeSlack >= active_.effectiveDuration()) {
        phase_ = InputActionPhase::Performed;
        return fire(InputActionPhase::Performed, now);
      }
      return true;
    case InputActionPhase::Performed:
      if (!pressed) {
        phase_ = InputActionPhase::Waiting;
        return fire(InputActionPhase::Canceled, now);
      }
      return true;
  }
  return true;
}

namespace {
// Comparing bits rather than floats makes a NaN equal to itself, so it cannot keep an action from
// settling. For the optional, bit 32 marks a present value and tells 0.0 from none.
std::uint64_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t bitsOf(Vec2 v) { return bitsOf(v.x) << 32 | bitsOf(v.y); }
std::uint64_t bitsOf(const std::optional<float>& f) { return f ? (std::uint64_t{1} << 32) | bitsOf(*f) : 0; }
}  // namespace

// Any member an update can change must be packed here, or update may call a changing action
// steady. Word 5 holds the phase in bits 0 to 7, the interaction kind from bit 8 and the flags in
// bits 16 to 22.
bool InputAction::stateBits(StateBits& out) const {
  if (sources_.size() > 64) return false;
  out.words[0] = bitsOf(value_);
  out.words[1] = bitsOf(lastPerformedValue_);
  out.words[2] = std::bit_cast<std::uint64_t>(startTime_);
  out.words[3] = bitsOf(active_.pressPoint);
  out.words[4] = bitsOf(active_.duration);
  out.words[5] = static_cast<std::uint64_t>(phase_) | static_cast<std::uint64_t>(active_.kind) << 8 |
                 std::uint64_t{valueIsDelta_} << 16 | std::uint64_t{pressed_} << 17 | std::uint64_t{lastPressed_} << 18 |
                 std::uint64_t{waitForRelease_} << 19 | std::uint64_t{pressedThisFrame_} << 20 |
                 std::uint64_t{releasedThisFrame_} << 21 | std::uint64_t{performedThisFrame_} << 22;
  out.armed = 0;
  for (std::size_t i = 0; i < sources_.size(); ++i)
    if (sources_[i].armed) out.armed |= std::uint64_t{1} << i;
  return true;
}

// Example under one unchanging view: the first update performs a press, the second clears the
// this-frame flags and so still changes state, the third changes nothing and marks the view
// steady, and the fourth returns at once.
void InputAction::update(const InputDevices& d, double now) {
  const std::uint64_t view = d.viewStamp();
  if (view == steadyView_) return;
  // Only a view seen twice running is worth the check: most views come and go in one frame.
  const bool again = view == lastView_;
  lastView_ = view;
  StateBits before;
  const bool known = again && phase_ != InputActionPhase::Started && stateBits(before);
  const std::uint32_t firesBefore = fires_;
  updateFrom(d, now);
  // Started is ruled out before and after, because a timed press can move on while the devices
  // stand still.
  StateBits after;
  if (known && fires_ == firesBefore && phase_ != InputActionPhase::Started && stateBits(after) && after == before)
    steadyView_ = view;
}

void InputAction::updateFrom(const InputDevices& d, double now) {
  pressedThisFrame_ = releasedThisFrame_ = performedThisFrame_ = false;
  if (sources_.empty()) return;

  // The strongest source drives the value, as a stick and keys on one action would.
  Reading best;
  bool anyPressed = false, anyPressedDuringFrame = false;
  const Source* pressedSource = nullptr;
  for (auto& s : sources_) {
    Reading r = readSource(s, d);
    const InputInteraction& in = interactionOf(s);
    // A plain Value action counts any non-zero reading as pressed, so a stick at 0.1 already
    // drives it. Everything else has to reach the press point.
    r.pressed = type_ == InputActionType::Value && !in.pressPoint && in.kind == InputInteraction::Kind::Default
                    ? r.magnitude > 0
                    : r.magnitude >= in.effectivePressPoint();
    // On a tie the earlier binding wins. The interaction comes from the first pressed source in
    // binding order, which need not be the strongest.
    if (r.magnitude > best.magnitude) best = r;
    if (r.pressed && !pressedSource) pressedSource = &s;
    anyPressed = anyPressed || r.pressed;
    anyPressedDuringFrame = anyPressedDuringFrame || r.pressedDuringFrame;
  }
  // The action's processors run after the choice of source, so they shape the value but not
  // whether the action is pressed.
  Vec2 v = best.value;
  for (const auto& p : processors_) v = p.apply(v);
  value_ = v;
  valueIsDelta_ = best.delta;
  pressed_ = anyPressed;

  const bool buttonLike = buttonLike_;
  // Chosen only between presses: a second source pressed during a Hold cannot change the duration
  // being timed.
  if (phase_ == InputActionPhase::Waiting || phase_ == InputActionPhase::Canceled)
    active_ = pressedSource ? interactionOf(*pressedSource) : interactionOf(sources_.front());
  if (!buttonLike) active_.kind = InputInteraction::Kind::Default;

  // A press and release between two frames still reaches the action as both.
  bool blip = !anyPressed && !lastPressed_ && anyPressedDuringFrame && !waitForRelease_ && type_ != InputActionType::Value;
  pressedThisFrame_ = (anyPressed && !lastPressed_) || blip;
  releasedThisFrame_ = (!anyPressed && lastPressed_) || blip;
  lastPressed_ = anyPressed;

  // Both steps share one time, so held is 0: a Tap performs, while a Hold with a positive duration
  // gives started and then canceled.
  if (blip) {
    if (!step(true, now)) return;
    step(false, now);
    return;
  }
  if (!step(anyPressed, now)) return;
  // A stick moving from 0.4 to 0.6 performs again. The last test stops a second Performed in an
  // update where step has already given one.
  if (!buttonLike && phase_ == InputActionPhase::Performed && !(value_ == lastPerformedValue_) && !performedThisFrame_)
    fire(InputActionPhase::Performed, now);
}

}  // namespace hv
