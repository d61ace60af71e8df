#pragma once
// One action of an action map: its bindings, its value and phase, and the started, performed
// and canceled callbacks.
//
// Phases. A Button action (and any action with an interaction) goes:
//   no interaction, Press:  press -> started, performed (Performed while held); release -> canceled
//   Hold(duration):         press -> started (Started); held `duration` -> performed (Performed);
//                           release -> canceled
//   Tap(duration):          press -> started (Started); release within `duration` -> performed
//                           (back to Waiting); held longer -> canceled at that moment
// A Value action without an interaction: a non-zero value -> started, performed; each change
// of the value -> performed; back to zero -> canceled.
// Within one update an action gives its callbacks in that order; the actions of a map update
// in definition order, so one key driving several actions reaches them in the map's order.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/InputBinding.h"
#include "platform/input/InputDevices.h"

namespace hv {

class InputAction;
class InputActionMap;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

const char* toString(InputActionPhase p);

// What a callback is told.
struct InputActionContext {
  InputAction* action = nullptr;
  InputActionPhase phase = InputActionPhase::Waiting;
  double time = 0;       // real seconds of the update that gave the callback
  double startTime = 0;  // when the press began
  Vec2 value;

  double duration() const { return time - startTime; }
  template <class T>
  T readValue() const {
    if constexpr (std::is_same_v<T, Vec2>) return value;
    else return static_cast<T>(value.x);
  }
  bool readValueAsButton() const;
};

using InputActionCallback = std::function<void(const InputActionContext&)>;

class InputAction {
 public:
  InputAction(InputActionMap& map, std::string name, InputActionType type);
  InputAction(const InputAction&) = delete;
  InputAction& operator=(const InputAction&) = delete;

  const std::string& name() const { return name_; }
  InputActionType type() const { return type_; }
  const std::string& expectedControlType() const { return expectedControlType_; }
  bool initialStateCheck() const { return initialStateCheck_; }
  const InputInteraction& interaction() const { return interaction_; }
  bool hasInteraction() const { return hasInteraction_; }
  const std::vector<InputProcessor>& processors() const { return processors_; }
  const std::vector<InputBinding>& bindings() const { return bindings_; }
  InputActionMap& actionMap() const { return map_; }

  bool enabled() const;
  InputActionPhase phase() const;
  bool inProgress() const { return phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed; }

  // The value after processors: a vector action reads Vec2, others float (x). Zero while disabled.
  template <class T>
  T readValue() const {
    if constexpr (std::is_same_v<T, Vec2>) return enabled() ? value_ : Vec2{};
    else return enabled() ? static_cast<T>(value_.x) : T{};
  }
  bool readValueAsButton() const { return enabled() && pressed_; }
  // The value this frame came from a delta control (the pointer's movement): it is how far
  // that control moved during the frame, so a reader must not scale it by the frame time as
  // it would a held stick.
  bool valueIsDelta() const { return enabled() && valueIsDelta_; }
  bool isPressed() const { return readValueAsButton(); }
  bool wasPressedThisFrame() const { return enabled() && pressedThisFrame_; }
  bool wasReleasedThisFrame() const { return enabled() && releasedThisFrame_; }
  bool wasPerformedThisFrame() const { return enabled() && performedThisFrame_; }
  bool triggered() const { return wasPerformedThisFrame(); }

  // Subscriptions last until unsubscribed; they survive disabling and enabling.
  using Subscription = int;
  Subscription onStarted(InputActionCallback cb) { return subscribe(InputActionPhase::Started, std::move(cb)); }
  Subscription onPerformed(InputActionCallback cb) { return subscribe(InputActionPhase::Performed, std::move(cb)); }
  Subscription onCanceled(InputActionCallback cb) { return subscribe(InputActionPhase::Canceled, std::move(cb)); }
  void unsubscribe(Subscription s);
  int subscriberCount() const { return static_cast<int>(subscribers_.size()); }

 private:
  friend class InputActionMap;
  friend class InputActionAsset;

  struct Subscriber {
    Subscription id;
    InputActionPhase phase;
    InputActionCallback fn;
  };
  // One source of the value: a plain binding, or a composite and its parts.
  // A composite's type and its parts' roles, read from their names once when the sources are
  // built, so reading them every frame compares no strings.
  enum class CompositeType : std::uint8_t { Other, Vector2, Axis, OneModifier };
  enum class PartRole : std::uint8_t { Other, Up, Down, Left, Right, Negative, Positive, Modifier, Button };
  // What a frame reads of one binding, copied beside its source when the sources are built:
  // the frame's reads then stay in the sources' few bytes instead of visiting each binding's
  // strings. The bindings never change once the map is read.
  struct BindingRead {
    std::optional<InputControl> control;
    const std::vector<InputProcessor>* processors = nullptr;  // none when the binding has none
  };
  struct Source {
    std::size_t binding = 0;                  // the binding or the composite
    BindingRead read;                         // of that binding
    const InputInteraction* interaction = nullptr;  // what interactionOf gives
    bool isComposite = false;
    std::vector<std::size_t> parts;           // composite parts, in binding order
    std::vector<BindingRead> partReads;       // of each part
    std::vector<PartRole> roles;              // of each part
    CompositeType composite = CompositeType::Other;
    int mode = 0;                             // a 2D vector's "mode=" parameter
    bool armed = false;                       // a modifier composite: button went down under the modifier
  };
  struct Reading {
    Vec2 value;
    float magnitude = 0;
    bool pressed = false;
    bool pressedDuringFrame = false;
    bool delta = false;
  };

  Subscription subscribe(InputActionPhase p, InputActionCallback cb);
  void buildSources();
  Reading readSource(Source& s, const InputDevices& d);
  static Vec2 readPart(const BindingRead& b, const InputDevices& d, bool* pressedDuringFrame);
  const InputInteraction& interactionOf(const Source& s) const;
  void resetState();
  void armOnEnable(const InputDevices* d);
  void update(const InputDevices& d, double now);
  void updateFrom(const InputDevices& d, double now);
  // What an update may change, as bits, to tell an update that changed nothing.
  struct StateBits {
    std::uint64_t words[6] = {};
    std::uint64_t armed = 0;
    bool operator==(const StateBits&) const = default;
  };
  // False when a source cannot be told apart (more than the mask holds).
  bool stateBits(StateBits& out) const;
  // One step of the press machine; false when the asset was disabled by a callback.
  bool step(bool pressed, double now);
  bool fire(InputActionPhase p, double now);

  InputActionMap& map_;
  std::string name_;
  std::string id_;
  InputActionType type_;
  std::string expectedControlType_;
  bool initialStateCheck_ = false;
  InputInteraction interaction_;
  bool hasInteraction_ = false;
  std::vector<InputProcessor> processors_;
  std::vector<InputBinding> bindings_;
  std::vector<Source> sources_;
  bool buttonLike_ = false;  // goes through the press phases even as a value action

  InputActionPhase phase_ = InputActionPhase::Waiting;
  InputInteraction active_;  // the interaction of the press under way
  Vec2 value_;
  bool valueIsDelta_ = false;
  Vec2 lastPerformedValue_;
  bool pressed_ = false;
  bool lastPressed_ = false;
  bool waitForRelease_ = false;
  double startTime_ = 0;
  bool pressedThisFrame_ = false;
  bool releasedThisFrame_ = false;
  bool performedThisFrame_ = false;

  std::vector<Subscriber> subscribers_;
  Subscription nextSubscription_ = 1;

  // An update reads only the devices' view, this state and, while a press is timed (Started),
  // the time. So once an update under some view changed nothing and gave no callback, every
  // later update under that same view would change nothing again: they are skipped until the
  // view moves on, the state is reset, or a press is being timed.
  std::uint64_t lastView_ = 0;    // the view of the last update (0: none yet)
  std::uint64_t steadyView_ = 0;  // a view under which an update is known to change nothing
  std::uint32_t fires_ = 0;       // callbacks given so far, to tell an update that gave none
};

}  // namespace hv
