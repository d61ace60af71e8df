#pragma once
// The school's witnesses: each call starts the NPC's reaction as the NPC's own routine.
#include "core/GameServices.h"

namespace hv {
class Engine;
}

class SceneWitnesses : public Witnesses {
 public:
  explicit SceneWitnesses(hv::Engine& engine) : engine_(engine) {}
  using Witnesses::react;
  void onCrimeWitness(Interactable& npc) override;
  void onPlayerArmedNearACorpse(Interactable& npc) override;
  void onPlayerSeenBloodyAndArmed(Interactable& npc) override;
  void onPlayerArmed(Interactable& npc) override;
  void onPlayerSeenBloody(Interactable& npc) override;
  void onPlayerBehavingStrange(Interactable& npc) override;
  void onStealingWitness(Interactable& npc) override;
  void onCorpseNotice(Interactable& npc, hv::Transform& hit) override;
  void onBloodSeen(Interactable& npc, hv::Transform& hit) override;
  void onTrespassingWitness(Interactable& npc) override;
  void apprehendPlayer(Interactable& npc) override;
  void followNPCToKnockOut(Interactable& npc, Interactable& target) override;
  void reactByPersonality(Interactable& npc) override;
  // The scene's hub takes it (a scene without one has no senpai).
  void onSenpaiDetection() override;

 private:
  hv::Engine& engine_;
};
