#pragma once
// The base of everything the player can use in the world. The interaction component looks for
// one on the nearest candidate collider and picks the action by its class.
#include <optional>

#include "platform/core/Component.h"

// What the interaction needs to know of an NPC in reach.
struct NpcView {
  int npcId = -1;
  bool isSenpai = false;
  bool isSpooked = false;
  // The schedule entry in force, if any, and whether it forbids talking.
  bool hasCurrentEntry = false;
  bool entryCanBeDisturbed = false;
};

class InteractableEntity : public hv::Component {
 public:
  ~InteractableEntity() override;
  // An NPC answers what the interaction reads of it; anything else is none.
  virtual std::optional<NpcView> npcView() const { return std::nullopt; }
};
