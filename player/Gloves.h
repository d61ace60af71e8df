#pragma once
// A pair of gloves lying in the world: put on, the player leaves no fingerprints.
#include "player/InteractableObject.h"

#include <string>

class Gloves : public InteractableObject {
 public:
  // The pair lying in the world, as placed in the school and left where the player takes them off.
  static inline const std::string kPickUpTemplate = "Props/GlovesPickUp";

  // The pick-up goes only once the gloves are really on the player's hands.
  void OnInteraction() override;
};
