/*
 * Looks up an action map's actions by name and updates them in definition order; whether the map
 * is enabled is the asset's state, not its own.
 */
#include "platform/input/InputActionMap.h"

#include <stdexcept>

#include "platform/input/InputActionAsset.h"

namespace hv {

bool InputActionMap::enabled() const { return asset_.enabled(); }

InputAction* InputActionMap::findAction(std::string_view name) const {
  for (const auto& a : actions_)
    if (a->name() == name) return a.get();
  return nullptr;
}

InputAction& InputActionMap::action(std::string_view name) const {
  if (InputAction* a = findAction(name)) return *a;
  throw std::out_of_range("input action map '" + name_ + "' has no action '" + std::string(name) + "'");
}

int InputActionMap::bindingCount() const {
  std::size_t n = 0;
  for (const auto& a : actions_) n += a->bindings().size();
  return static_cast<int>(n);
}

void InputActionMap::update(const InputDevices& d, double now) {
  for (const auto& a : actions_) {
    // Asked again before each action, so if the asset is disabled while one action updates, the
    // later ones are left alone.
    if (!enabled()) return;
    a->update(d, now);
  }
}

}  // namespace hv
