#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/input/InputActionAsset.h"

namespace hv {

HV_REGISTER_SYSTEM(InputSystem, InputSystem::kPriority);

InputSystem::InputSystem(Engine& e) : System(e) {}

InputSystem::~InputSystem() {
  // Copies outliving the engine must not reach back into it.
  for (InputActionAsset* a : assets_)
    if (a) a->system_ = nullptr;
}

InputSystem* InputSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<InputSystem>() : nullptr;
}

void InputSystem::add(InputActionAsset* a) {
  if (std::find(assets_.begin(), assets_.end(), a) == assets_.end()) assets_.push_back(a);
}

void InputSystem::remove(InputActionAsset* a) {
  auto it = std::find(assets_.begin(), assets_.end(), a);
  if (it == assets_.end()) return;
  if (updating_) *it = nullptr;
  else assets_.erase(it);
}

int InputSystem::enabledAssetCount() const {
  return static_cast<int>(std::count_if(assets_.begin(), assets_.end(), [](InputActionAsset* a) { return a != nullptr; }));
}

void InputSystem::earlyUpdate() {
  double now = engine().time().unscaledTime;
  devices_.beginFrame(now);
  updating_ = true;
  // Copies enabled by a callback wait for the next frame: the size is taken before the loop.
  for (std::size_t i = 0, n = assets_.size(); i < n; ++i)
    if (InputActionAsset* a = assets_[i]) a->update(devices_, now);
  updating_ = false;
  assets_.erase(std::remove(assets_.begin(), assets_.end(), nullptr), assets_.end());
}

}  // namespace hv
