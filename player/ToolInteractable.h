#pragma once
// A tool lying in the world: what it is, whether it is bloody and whether it carries the
// player's fingerprints. Added at run time to every tool dropped, thrown or placed.
#include <functional>

#include "player/InteractableEntity.h"
#include "player/ToolScript.h"


class ToolInteractable : public InteractableEntity {
 public:
  ToolRef tool;
  bool isBloody = false;
  bool isBroken = false;
  bool hasPlayersFingerprints = false;
  // What the lying model's material shows (0.5 for a bloody tool).
  float dirtiness = 0;

  // Taken by the player: the nurse notices a syringe, the evidence registry forgets the tool,
  // and the lying object goes.
  void PickedUp();
};

// The syringe carries no members of its own; its name is what the code tests.
class Syringe : public ToolInteractable {};
