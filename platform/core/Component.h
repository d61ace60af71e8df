#pragma once
// Base class of every behaviour on a scene object.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace hv {

class GameObject;
class Transform;
class Engine;
class Collider;
struct Collision;

// The argument of a message sent by name (animation events, timeline signals, SendMessage).
struct MessageArg {
  std::string stringValue;
  float floatValue = 0;
  int intValue = 0;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  // Kept beside the owner so a per-frame update reaches its engine without a trip through
  // the owner's memory.
  Engine& engine() const { return *engine_; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const;

  template <class T>
  T* getComponent() const;
  template <class T>
  Ref<T> self() { return Ref<T>(static_cast<T*>(this)); }

  // Starting runs the routine synchronously up to its first wait. Refused (with a warning)
  // while the object is inactive, as the routine could never be resumed.
  RoutineHandle startRoutine(Routine r);
  void stopRoutine(const RoutineHandle& h);
  void stopAllRoutines();

  // Named methods that animation events, timeline signals and sendMessage can call.
  using MessageFn = std::function<void(const MessageArg&)>;
  void bindMessage(std::string name, MessageFn fn);
  bool receiveMessage(std::string_view name, const MessageArg& arg);
  // Whether receiveMessage would call a handler for that name now.
  bool handlesMessage(std::string_view name) const;

  // Callbacks. Trigger and collision callbacks come from the physics world.
  virtual void awake() {}
  virtual void start() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& other) {}
  virtual void onTriggerStay(Collider& other) {}
  // Whether the concrete class overrides onTriggerStay: the physics world sends stays to no one
  // else, since the base does nothing with them.
  bool handlesTriggerStay() const { return handlesTriggerStay_; }
  virtual void onTriggerExit(Collider& other) {}
  virtual void onCollisionEnter(const Collision& c) {}

 private:
  friend class GameObject;
  friend class Engine;
  // Laid out for the frame loop: the flags it tests sit right after the base's own, in the
  // same cache line as the virtual table pointer, and the whole base is small enough that a
  // derived class's first fields share that line or the next.
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;  // onEnable has run without a matching onDisable
  bool startQueued_ = false;
  bool awakePending_ = false;
  bool runsUpdate_ = true;      // the concrete class overrides update()
  bool runsLateUpdate_ = true;  // ... and lateUpdate()
  bool handlesTriggerStay_ = true;  // ... and onTriggerStay()
  std::uint32_t slot_ = 0;        // index in the engine's component list
  GameObject* owner_ = nullptr;
  Engine* engine_ = nullptr;
  std::uint32_t updateSlot_ = 0;  // ... in its list of those that update
  std::uint32_t lateSlot_ = 0;    // ... and of those that late-update
  // Few components bind messages: the table is made on the first binding.
  using MessageTable = std::unordered_map<std::string, MessageFn, std::hash<std::string>>;
  std::unique_ptr<MessageTable> messages_;
};

namespace detail {
// Whether a component's class is a T, remembered per class: getComponent asks this of every
// component it passes, and a failed dynamic_cast walks the whole class tree comparing type
// names. Sound because the answer depends on the class alone, and the class is read from the
// object each time (so a component being torn down answers for the class it is by then).
// The object model runs on one thread.
template <class T>
struct ComponentKindCache {
  struct Entry {
    const std::type_info* type = nullptr;
    bool is = false;
  };
  static constexpr std::size_t kSlots = 16;
  inline static Entry entries[kSlots];
};
}  // namespace detail

// dynamic_cast<T*>(c) for a component, cheaper on repeated asks.
template <class T>
T* componentCast(Component* c) {
  if constexpr (std::is_base_of_v<T, Component>) {
    return c;
  } else if constexpr (std::is_base_of_v<Component, T> && requires(Component* p) { static_cast<T*>(p); }) {
    // Component is a single, non-virtual base here (static_cast compiles), so a component
    // that is a T is reached from it by the static cast.
    if (!c) return nullptr;
    const std::type_info* type = &typeid(*c);
    auto& e = detail::ComponentKindCache<T>::entries[(reinterpret_cast<std::uintptr_t>(type) >> 4) % detail::ComponentKindCache<T>::kSlots];
    if (e.type != type) e = {type, dynamic_cast<T*>(c) != nullptr};
    return e.is ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}
template <class T>
const T* componentCast(const Component* c) { return componentCast<const T>(const_cast<Component*>(c)); }

}  // namespace hv

#include "platform/core/GameObject.h"
