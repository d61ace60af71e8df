#pragma once
// A student's lunch box. While it lies on a seat the player can mix rat poison into it; the owner
// is poisoned the next time it takes the box in hand.
#include "platform/core/Object.h"
#include "player/ConditionalInteractableObject.h"

namespace hv {
class Collider;
}

class BentoScript : public ConditionalInteractableObject {
 public:
  hv::Ref<hv::Collider> bentoTrigger;
  bool isSpoiled = false;

  // Offered while the player still carries rat poison and the lunch is not spoiled already (a
  // second dose would be used up for nothing).
  bool ConditionToInteract() override;
  void OnInteraction() override;
  // The NPC holding the box switches its trigger: off in hand, on when put down.
  void SetTriggerInteractability(bool state);
};
