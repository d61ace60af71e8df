#pragma once
// Beside the loose fence: while the player leans on it, the friend the player is talking with,
// once it follows along, is sent to lean on the fence too.
#include "npc/NPCScript.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class Interactable;
class LooseFence;

class NPCLeanOnFenceScript : public hv::Component {
 public:
  static constexpr int kCheckEveryFrames = 15;

  hv::Ref<LooseFence> looseFnce;
  hv::Ref<Interactable> currentNPC;
  bool signalSentToLeanOnFence = false;

  // The gender of the NPC led to the fence: Female when there is none.
  NPCScript::Gender NpcGender() const;

  void onEnable() override;
  void onDisable() override;
  void update() override;
};
