#pragma once
// On the colliders of a body tagged "Corpse": the player can pull it.
#include "player/InteractableEntity.h"

class Corpse : public InteractableEntity {
 public:
  // What a body's hips are tagged, and a burning or poisoned NPC while it still stands.
  static inline const char* const kTag = "Corpse";
};
