#pragma once
// A student's school bag. The player can slip the weapon in hand into it, so that the police
// find it on the owner.
#include <memory>

#include "platform/core/Object.h"
#include "player/InteractableObject.h"

namespace hv {
class Collider;
class MeshRenderer;
}  // namespace hv
struct NPCScript;

class Bag : public InteractableObject {
 public:
  // Anyone this close stands in the way of planting, whether or not they look.
  static constexpr float kWitnessRadius = 6.0f;

  std::shared_ptr<const NPCScript> bagOwner;
  hv::Ref<hv::Collider> triggerComponent;
  hv::Ref<hv::MeshRenderer> meshRend;
  bool framed = false;

  // The student carrying the bag hands itself over; none leaves the owner as it was.
  void SetOwner(std::shared_ptr<const NPCScript> owner);
  void SetInteractability(bool state);
  void SetBagVisibility(bool state);
  void OnInteraction() override;
};
