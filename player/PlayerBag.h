#pragma once
// The player's own school bag lying in the world: put on, it opens two more tool slots.
#include "platform/core/Object.h"
#include "player/InteractableObject.h"

namespace hv {
class Collider;
class MeshRenderer;
}  // namespace hv

class PlayerBag : public InteractableObject {
 public:
  hv::Ref<hv::Collider> triggerComponent;
  hv::Ref<hv::MeshRenderer> meshRend;

  void SetBagVisibility(bool state);
  void SetInteractability(bool state);
  void OnInteraction() override;
};
