#pragma once
// A world object that defines its own action and is always usable (bags, the cat, lockers...).
#include <string>

#include "player/InteractableEntity.h"

class InteractableObject : public InteractableEntity {
 public:
  std::string interactionPromptBG;      // sprite path
  std::string interactionPromptString;  // prompt text

  virtual void OnInteraction() = 0;
  virtual std::string GetPromptBG() const { return interactionPromptBG; }
  virtual std::string GetPromptString() const { return interactionPromptString; }
};
