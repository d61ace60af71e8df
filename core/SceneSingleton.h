#pragma once
// The scene's one component of a kind (the hub, the controller, the hands, the hint service,
// ...): found by type in the engine's scenes and remembered for that engine only. The
// remembered one is looked up again once it is destroyed, as after a scene change.
#include <typeindex>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

class SceneSingletons {
 public:
  // An active one wins over one in a hidden branch, which counts only with `includeInactive`.
  template <class T>
  static T* of(hv::Engine& e, bool includeInactive = false) {
    hv::Ref<hv::Component>& cached = e.local<SceneSingletons>().found_[std::type_index(typeid(T))];
    if (hv::Component* c = cached.live(); c && !c->destroyPending()) return static_cast<T*>(c);
    T* found = e.findObjectOfType<T>();
    if (!found && includeInactive) found = e.findObjectOfType<T>(true);
    cached = hv::Ref<hv::Component>(found);
    return found;
  }
  // Forgets the remembered one of that kind (it is being destroyed).
  template <class T>
  static void forget(hv::Engine& e, const T* leaving) {
    auto& found = e.local<SceneSingletons>().found_;
    auto it = found.find(std::type_index(typeid(T)));
    if (it != found.end() && it->second.get() == leaving) it->second.reset();
  }

 private:
  std::unordered_map<std::type_index, hv::Ref<hv::Component>> found_;
};
