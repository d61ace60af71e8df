/*
 * Tracks whether the player is inside a restricted area and keeps the trespassing flag on the
 * player's InteractionScript in step. Trigger events count the player's colliders in and out; an
 * entry also reports the reacting NPCs nearby. The flag is shared by all areas, so an exit works
 * it out again from every area's count.
 */
#include "crime/RestrictedAreaScript.h"

#include <algorithm>
#include <cmath>

#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/InteractionScript.h"

// May still give null, so callers check it.
InteractionScript* RestrictedAreaScript::hands() const {
  if (InteractionScript* h = player.live()) return h;
  return InteractionScript::Singleton(engine());
}

bool RestrictedAreaScript::Reacts(const Interactable& npc, const hv::Vec3& playerPosition) {
  // Tested first, so this NPC reacts even when distracted or on another floor.
  if (npc.npc && npc.npc->npcID == kAlwaysReactingNpcId) return true;
  if (!npc.npc || npc.npc->personality != NPCScript::Personality::Responsible) return false;
  if (npc.isDistracted || npc.isBeingKilled || npc.isSpooked || npc.disableVision) return false;
  const hv::GameObject* model = npc.animatedModel.live();
  const float y = model ? model->transform().position().y : npc.transform().position().y;
  // Heights of 3.0 and 1.0 still count as one floor; 3.1 and 1.0 do not.
  return std::abs(y - playerPosition.y) <= kSameFloorHeight;
}

std::vector<Interactable*> RestrictedAreaScript::Witnesses() const {
  std::vector<Interactable*> found;
  InteractionScript* h = hands();
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!h || !world) return found;
  const hv::Vec3 at = h->transform().position();
  for (hv::Collider* c : world->overlapSphere(at, kWitnessRadius, hv::LayerMask::ofLayer(hv::Layers::kNPC), hv::QueryTriggerInteraction::Collide)) {
    Interactable* npc = c ? c->gameObject().getComponentInParent<Interactable>() : nullptr;
    // One NPC can be hit through several colliders; it is listed once.
    if (!npc || std::find(found.begin(), found.end(), npc) != found.end()) continue;
    if (Reacts(*npc, at)) found.push_back(npc);
  }
  return found;
}

void RestrictedAreaScript::onTriggerEnter(hv::Collider& other) {
  if (other.gameObject().tag() != "Player") return;
  // Counted before the lookup below can return, so entries and exits stay balanced. With two
  // colliders the player is outside only when both have left.
  playerCollidersInside_++;
  InteractionScript* h = hands();
  if (!h) return;
  h->isTrespassing = true;
  // Only who is near at the moment of entry notices through the area.
  for (Interactable* npc : Witnesses()) GameServices::of(engine()).witnesses->onTrespassingWitness(*npc);
}

void RestrictedAreaScript::onTriggerExit(hv::Collider& other) {
  if (other.gameObject().tag() != "Player") return;
  // Stops at zero, as a negative count would hide the next entry.
  playerCollidersInside_ = std::max(0, playerCollidersInside_ - 1);
  InteractionScript* h = hands();
  if (!h) return;
  // Areas overlap at their doors: stepping out of one into the next is still trespassing.
  const auto areas = engine().findObjectsOfType<RestrictedAreaScript>();
  h->isTrespassing = std::any_of(areas.begin(), areas.end(), [](const RestrictedAreaScript* a) { return a->playerInside(); });
}
