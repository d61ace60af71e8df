/*
 * Turns each witness call into a reaction of the NPC concerned. Most build a routine from the
 * NPC's own method and start it on that same NPC, while apprehending and reacting by personality
 * are direct calls. Senpai detection concerns no single NPC and runs on the scene's hub.
 */
#include "npc/SceneWitnesses.h"

#include "core/GameScript.h"
#include "npc/Interactable.h"

void SceneWitnesses::onCrimeWitness(Interactable& npc) { npc.startRoutine(npc.OnCrimeWitness()); }
void SceneWitnesses::onPlayerArmedNearACorpse(Interactable& npc) { npc.startRoutine(npc.OnPlayerArmedNearACorpse()); }
void SceneWitnesses::onPlayerSeenBloodyAndArmed(Interactable& npc) { npc.startRoutine(npc.OnPlayerSeenBloodyAndArmed()); }
void SceneWitnesses::onPlayerArmed(Interactable& npc) { npc.startRoutine(npc.OnPlayerArmed()); }
void SceneWitnesses::onPlayerSeenBloody(Interactable& npc) { npc.startRoutine(npc.OnPlayerSeenBloody()); }
void SceneWitnesses::onPlayerBehavingStrange(Interactable& npc) { npc.startRoutine(npc.OnPlayerBehavingStrange()); }
void SceneWitnesses::onStealingWitness(Interactable& npc) { npc.startRoutine(npc.OnStealingWitness()); }
void SceneWitnesses::onCorpseNotice(Interactable& npc, hv::Transform& hit) { npc.startRoutine(npc.OnCorpseNotice(hit)); }
void SceneWitnesses::onBloodSeen(Interactable& npc, hv::Transform& hit) { npc.startRoutine(npc.OnBloodSeen(hit)); }
void SceneWitnesses::apprehendPlayer(Interactable& npc) { npc.ApprehendPlayer(); }
void SceneWitnesses::onTrespassingWitness(Interactable& npc) { npc.startRoutine(npc.OnTrespassingWitness()); }
void SceneWitnesses::followNPCToKnockOut(Interactable& npc, Interactable& target) {
  // The target goes in as the handle from self, because the routine can run on after this call's
  // reference has gone.
  npc.startRoutine(npc.FollowNPCToKnockOut(target.self<Interactable>()));
}
void SceneWitnesses::reactByPersonality(Interactable& npc) { npc.React(std::nullopt); }

void SceneWitnesses::onSenpaiDetection() {
  // Without a hub the detection is dropped.
  if (GameScript* hub = GameScript::Singleton(engine_)) hub->startRoutine(hub->OnSenpaiDetection());
}
