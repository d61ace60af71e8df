#pragma once
// The scene's one component of a kind (the hub, the controller, the hands, the hint service,
// ...): found by type in the engine's scenes and remembered for that engine only. The
// remembered one is looked up again once it is destroyed, as after a scene change.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

class SceneSingletons {
 public:
  // An active one wins over one in a hidden branch, which counts only with `includeInactive`.
  template <class T>
  static T* of(hv::Engine& e, bool includeInactive = false) {
    SceneSingletons& store = e.local<SceneSingletons>();
    const std::size_t at = hv::typeSlot<T>();
    if (hv::Component* c = store.slot(at).live(); c && !c->destroyPending()) return static_cast<T*>(c);
    T* found = e.findObjectOfType<T>();
    if (!found && includeInactive) found = e.findObjectOfType<T>(true);
    store.slot(at) = hv::Ref<hv::Component>(found);
    return found;
  }
  // Forgets the remembered one of that kind (it is being destroyed).
  template <class T>
  static void forget(hv::Engine& e, const T* leaving) {
    auto& found = e.local<SceneSingletons>().found_;
    const std::size_t at = hv::typeSlot<T>();
    if (at < found.size() && found[at].get() == leaving) found[at].reset();
  }

 private:
  hv::Ref<hv::Component>& slot(std::size_t at) {
    if (at >= found_.size()) found_.resize(at + 1);
    return found_[at];
  }
  // By the kind's slot; an empty one where none was looked for yet. Looked up by slot, each
  // kind costs a list index instead of hashing its name.
  std::vector<hv::Ref<hv::Component>> found_;
};
