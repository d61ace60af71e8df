/*
 * Sounds the gate's alarm when the player enters its trigger with metal in hand or slot. The alarm
 * is counted, played, noted in the police registry, reported to nearby NPCs and shown as a hint,
 * in that order. The audio source and the registry are optional: lacking one skips only its own
 * step.
 */
#include "crime/MetalDetectorScript.h"

#include <algorithm>

#include "core/GameServices.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/SurveillanceCameraScript.h"
#include "npc/Interactable.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/InteractionScript.h"

std::vector<Interactable*> MetalDetectorScript::Listeners() const {
  std::vector<Interactable*> found;
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return found;
  for (hv::Collider* c : world->overlapSphere(transform().position(), kHearingRadius, hv::LayerMask::ofLayer(hv::Layers::kNPC),
                                              hv::QueryTriggerInteraction::Collide)) {
    // The collider may sit on a child of the NPC, so the search goes up through the parents.
    Interactable* npc = c ? c->gameObject().getComponentInParent<Interactable>() : nullptr;
    if (!npc || npc->isDistracted || npc->isBeingKilled || npc->isSpooked) continue;
    // An NPC with several colliders in reach turns up once for each; listing it once keeps it from
    // hearing the same alarm repeatedly.
    if (std::find(found.begin(), found.end(), npc) == found.end()) found.push_back(npc);
  }
  return found;
}

void MetalDetectorScript::onTriggerEnter(hv::Collider& other) {
  // An NPC walking through, or a tool thrown through, is nobody's alarm.
  if (!SurveillanceCameraScript::IsPlayerCollider(other)) return;
  InteractionScript* hands = InteractionScript::Singleton(engine());
  if (!hands || !hands->DoesHaveMetallicItems()) return;
  alarms_++;
  if (hv::AudioSource* source = metalDetectorSource.live()) {
    // With no audio system or an empty alarmSound, the source plays whatever clip it already has.
    if (auto* audio = engine().system<hv::AudioSystem>(); audio && !alarmSound.empty()) source->clip = audio->loadClip(alarmSound);
    source->play();
  }
  if (PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine())) registry->playerSpottedByMetalDetector = true;
  for (Interactable* npc : Listeners()) npc->OnSoundHeard(transform().position(), HeardSound::MetalDetector);
  GameServices::of(engine()).hint(HintText::CrimeActivityDetected);
}
