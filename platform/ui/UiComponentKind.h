#pragma once
// Which of the interface's own kinds a component is, for the walks that run every frame over
// the whole interface (drawing, raycasts, the canvas groups above a control). Asking each
// component with dynamic_cast for every kind costs a type-name comparison per miss; the answer
// only depends on the component's class, so it is worked out once per class and looked up by
// the address of its type_info afterwards.
#include <cstdint>

#include "platform/core/GameObject.h"

namespace hv {

struct UiComponentKind {
  enum : std::uint8_t { kCanvas = 1, kRectTransform = 2, kGraphic = 4, kCanvasGroup = 8 };

  // The kinds the component's class derives from (0 for any other component).
  static std::uint8_t of(const Component& c);

  // The downcast for a component whose kind says it is a T: Component is a single, non-virtual
  // base of each of them, so the static cast finds the same object dynamic_cast would.
  template <class T>
  static T* as(const Component* c) { return static_cast<T*>(const_cast<Component*>(c)); }

  // The object's first live component of that kind, as getComponent<T> finds it.
  template <class T>
  static T* first(const GameObject& g, std::uint8_t kind) {
    for (auto& c : g.components())
      if ((of(*c) & kind) && !c->destroyPending()) return as<T>(c.get());
    return nullptr;
  }
};

}  // namespace hv
