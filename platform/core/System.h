#pragma once
// An engine service that takes part in the frame loop (physics, navigation, animation, audio,
// input, interface, rendering). Systems are created by the engine from a registry, in order of
// their priority, and reached by type: engine.system<PhysicsWorld>().
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace hv {

class Engine;
class Scene;

class System {
 public:
  explicit System(Engine& e) : engine_(e) {}
  virtual ~System() = default;
  Engine& engine() const { return engine_; }

  // Phases of a frame, in this order:
  virtual void earlyUpdate() {}            // input devices are read
  virtual void fixedUpdate(float dt) {}    // zero or more fixed steps (physics)
  virtual void preUpdate() {}              // after fixed steps, before component updates
  virtual void postUpdate() {}             // after updates and routines (navigation, animation)
  virtual void preLateUpdate() {}          // just before the late updates
  virtual void postLateUpdate() {}         // after late updates, before end-of-frame routines (render)
  virtual void sceneUnloading(Scene& s) {} // before a scene's objects are destroyed
  virtual void sceneLoaded(Scene& s) {}    // after a new scene was built and woken

 private:
  Engine& engine_;
};

struct SystemFactory {
  int priority;
  std::type_index type;
  std::function<std::unique_ptr<System>(Engine&)> make;
};

std::vector<SystemFactory>& systemRegistry();

template <class T>
struct RegisterSystem {
  explicit RegisterSystem(int priority) {
    systemRegistry().push_back({priority, std::type_index(typeid(T)), [](Engine& e) { return std::make_unique<T>(e); }});
  }
};

}  // namespace hv

// Registers a system class at static initialisation; lower priorities run first in each phase.
#define HV_REGISTER_SYSTEM(Type, priority) \
  static ::hv::RegisterSystem<Type> hv_register_system_##Type##_instance(priority)
