#pragma once
// Stand-in bodies for the characters of a scene: a capsule collider on every NPC, so the
// player's hands can find it, and something to draw under the NPCs and the player for as long
// as no character model has been put in (the played character's model, else a coloured
// capsule). NPCs are spawned by the day's routines after the scene is built, so the dresser
// looks for new ones every frame.
#include <memory>
#include <string>
#include <vector>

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

  // Gives `character` a capsule collider when it has none and, unless it already draws
  // something, a body: a copy of `modelTemplate` when that loads, else a plain capsule. True
  // when it got a body.
  static bool dress(hv::GameObject& character, const std::shared_ptr<hv::Material>& material,
                    const std::string& modelTemplate = {});
  static void ensureCollider(hv::GameObject& character);
  // Whether something other than the greybox body draws under `character`.
  static bool hasOwnModel(hv::GameObject& character);

  void awake() override;
  void lateUpdate() override;

 private:
  // The model of the character being played, until the hub puts its own in.
  std::string playerModelTemplate() const;
  // Characters that wear a model of their own need nothing more; looking through their pieces
  // again every frame was most of the dresser's cost. Objects stay in memory until their scene
  // unloads, with the dresser, so their addresses can't be reused meanwhile. Kept sorted in
  // one block: a school's worth of lookups a frame then reads the same few cache lines
  // instead of a scattered node each.
  std::vector<const hv::GameObject*> settled_;
  bool settled(const hv::GameObject* g) const;
  void settle(const hv::GameObject* g);
  // The NPCs of the last frame, and whether every one of them was settled then.
  std::vector<hv::GameObject*> lastNpcs_;
  bool allSettled_ = false;
  std::shared_ptr<hv::Material> npcMaterial_;
  std::shared_ptr<hv::Material> playerMaterial_;
};
