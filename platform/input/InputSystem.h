#pragma once
// Reads the input devices at the start of each frame and updates every enabled action-asset
// copy, so their callbacks run on the main thread before fixed steps and component updates.
//
// The window backend writes device state between frames:
//   auto* input = engine.system<hv::InputSystem>();
//   input->devices().setKey(hv::Key::W, true);
// Headless tests do the same before stepping the world.
#include <vector>

#include "platform/core/System.h"
#include "platform/input/InputDevices.h"

namespace hv {

class InputActionAsset;

class InputSystem : public System {
 public:
  static constexpr int kPriority = -1000;  // before every other system's early update

  explicit InputSystem(Engine& e);
  ~InputSystem() override;

  InputDevices& devices() { return devices_; }
  const InputDevices& devices() const { return devices_; }
  // The current engine's input system, or null.
  static InputSystem* current();

  void earlyUpdate() override;
  int enabledAssetCount() const;

  // The extended multi-touch support the game switches on at start; touches are read either
  // way here, the switch is kept for the backends that need to ask the OS for them.
  void enableEnhancedTouch() { enhancedTouch_ = true; }
  bool enhancedTouchEnabled() const { return enhancedTouch_; }

 private:
  friend class InputActionAsset;
  void add(InputActionAsset* a);
  void remove(InputActionAsset* a);

  InputDevices devices_;
  std::vector<InputActionAsset*> assets_;  // enabled copies, in enable order; null when removed mid-update
  bool updating_ = false;
  bool enhancedTouch_ = false;
};

}  // namespace hv
