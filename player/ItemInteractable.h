#pragma once
// An item lying in the world, picked up into the player's item list.
#include "player/InteractableEntity.h"
#include "player/ItemScript.h"

class ItemInteractable : public InteractableEntity {
 public:
  ItemRef item;
  // Taking it where NPCs can see counts as stealing.
  bool alertNpcsAroundIfStolen = false;

  // The item is in the list and the pick-up animation runs: the lying object goes.
  void PickedUp();
};
