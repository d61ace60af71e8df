#pragma once
// A classroom desk that belongs to one NPC. The hub binds it once that NPC stands in the scene;
// until then it waits, so a desk of a student who has not been spawned yet binds on a later call.
#include <memory>
#include <string>

#include "platform/core/Component.h"

struct NPCScript;

class DeskScript : public hv::Component {
 public:
  static inline const std::string kNameSuffix = "'s Desk";

  std::shared_ptr<const NPCScript> npc;
  bool isAssignedToAnNPC = false;
  bool windowSideToRight = false;

  void awake() override;
  // Sets the owner and names the desk after it.
  void SetNPC(std::shared_ptr<const NPCScript> def);
  void DeskAssignTrigger();
};
