#pragma once
// A pair of gloves lying in the world: put on, the player leaves no fingerprints.
#include "player/InteractableObject.h"

class Gloves : public InteractableObject {
 public:
  // The pick-up goes only once the gloves are really on the player's hands.
  void OnInteraction() override;
};
