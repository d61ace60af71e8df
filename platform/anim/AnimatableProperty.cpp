/*
 * Stores named getter and setter pairs for a component and finds the component on an object that
 * answers to a name. Reading and writing both go through the same lookup by name. The free
 * functions at the end also cover the interface toolkit's components, which keep their properties
 * their own way.
 */
#include "platform/anim/AnimatableProperty.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UiAnimatable.h"

namespace hv {

void AnimatableProperties::exposeProperty(std::string name, std::function<float()> get, std::function<void(float)> set) {
  for (auto& [n, p] : props_)
    if (n == name) {
      // Replacing in place keeps the name unique and its position in the list unchanged.
      p = {std::move(get), std::move(set)};
      return;
    }
  props_.emplace_back(std::move(name), AnimatableProperty{std::move(get), std::move(set)});
}

// The pointer leads into the vector, so exposing another property can invalidate it.
const AnimatableProperty* AnimatableProperties::animatableProperty(std::string_view name) const {
  for (auto& [n, p] : props_)
    if (n == name) return &p;
  return nullptr;
}

float AnimatableProperties::animatablePropertyValue(std::string_view name) const {
  const AnimatableProperty* p = animatableProperty(name);
  return p && p->get ? p->get() : 0.0f;
}

bool AnimatableProperties::setAnimatableProperty(std::string_view name, float value) {
  const AnimatableProperty* p = animatableProperty(name);
  // A property exposed without a setter is refused just like an unknown name.
  if (!p || !p->set) return false;
  p->set(value);
  return true;
}

std::vector<std::string> AnimatableProperties::animatablePropertyNames() const {
  std::vector<std::string> r;
  for (auto& [n, p] : props_) r.push_back(n);
  return r;
}

Component* findAnimatableComponent(const GameObject& obj, std::string_view name) {
  for (auto& c : obj.components()) {
    // A component awaiting destruction is passed over, so a later one with the same property can
    // be found.
    if (c->destroyPending()) continue;
    if (auto* a = dynamic_cast<AnimatableProperties*>(c.get()); a && a->hasAnimatableProperty(name)) return c.get();
    // The toolkit has no "has" query: writing back the value read is the test, and a no-op.
    if (auto* u = dynamic_cast<UiAnimatable*>(c.get()); u && u->setProperty(name, u->getProperty(name))) return c.get();
  }
  return nullptr;
}

bool setAnimatableValue(Component& c, std::string_view name, float value) {
  if (auto* a = dynamic_cast<AnimatableProperties*>(&c)) return a->setAnimatableProperty(name, value);
  if (auto* u = dynamic_cast<UiAnimatable*>(&c)) return u->setProperty(name, value);
  return false;
}

}  // namespace hv
