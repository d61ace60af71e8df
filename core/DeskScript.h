#pragma once
// A classroom desk that belongs to one NPC. The hub binds it once that NPC stands in the scene;
// until then it waits, so a desk of a student who has not been spawned yet binds on a later call.
// The desk of the played character is the player's: sitting down at it attends the class.
#include <memory>
#include <string>

#include "platform/core/Math.h"

#include "player/InteractableEntity.h"

struct NPCScript;

class DeskScript : public InteractableEntity {
 public:
  static inline const std::string kNameSuffix = "'s Desk";

  std::shared_ptr<const NPCScript> npc;
  bool isAssignedToAnNPC = false;
  bool windowSideToRight = false;

  void awake() override;
  // Sets the owner and names the desk after it.
  void SetNPC(std::shared_ptr<const NPCScript> def);
  void DeskAssignTrigger();
  // The box the player's hands find it by (a trigger, so nobody bumps into it); kept when the
  // desk already has a collider.
  void MakeReachable();
  static inline const hv::Vec3 kReachBox{1.0f, 1.0f, 0.8f};
};
