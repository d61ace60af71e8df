#pragma once
// The doors of the loaded scene, as the NPCs' endings reach them: a body, a burning or a
// vanished NPC must hold no door open.
#include "core/GameServices.h"

class SceneDoors : public Doors {
 public:
  explicit SceneDoors(hv::Engine& e) : engine_(e) {}
  void removeFromDoorColliders(const hv::Vec3& pos, hv::GameObject* interactable) override;

 private:
  hv::Engine& engine_;
};
