#pragma once
// A world object that defines its own action and is offered only while its condition holds
// (the lunch box with rat poison at hand, the loose fence, the sewer).
#include "player/InteractableEntity.h"

class ConditionalInteractableObject : public InteractableEntity {
 public:
  virtual void OnInteraction() = 0;
  virtual bool ConditionToInteract() = 0;
};

// A conditional object that takes the body the player is pulling.
class ConditionalBodyHidingSpot : public ConditionalInteractableObject {};
