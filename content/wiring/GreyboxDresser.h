#pragma once
// Plain bodies for whatever in a greybox scene has nothing to draw: a coloured capsule under
// every NPC and the player, with a capsule collider the player's hands can find, for as long
// as no character model has been put in. NPCs are spawned by the day's routines after the
// scene is built, so the dresser looks for new ones every frame.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {
class GameObject;
class Material;
}  // namespace hv

class GreyboxDresser : public hv::Component {
 public:
  static constexpr const char* kBodyName = "GreyboxBody";
  // A body as tall as the player's capsule, its origin at the feet.
  static constexpr float kBodyHeight = 1.6f;
  static constexpr float kBodyRadius = 0.3f;

  // Gives `character` a body and, when it has none, a capsule collider; true when it got a
  // body. Characters that already draw something are left alone.
  static bool dress(hv::GameObject& character, const std::shared_ptr<hv::Material>& material);
  // Whether something other than the greybox body draws under `character`.
  static bool hasOwnModel(hv::GameObject& character);

  void awake() override;
  void lateUpdate() override;

 private:
  std::shared_ptr<hv::Material> npcMaterial_;
  std::shared_ptr<hv::Material> playerMaterial_;
};
