/*
 * Lets the player plant the held weapon in a bag and records the owner's name with the police
 * investigation. The checks run before anything changes, so a refused attempt leaves weapon and
 * bag as they were.
 */
#include "player/Bag.h"

#include "core/GameServices.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "player/InteractionScript.h"

void Bag::SetOwner(std::shared_ptr<const NPCScript> owner) {
  if (owner) bagOwner = std::move(owner);
}

void Bag::SetInteractability(bool state) {
  if (hv::Collider* c = triggerComponent.live()) c->setEnabled(state);
}

void Bag::SetBagVisibility(bool state) {
  SetInteractability(state);
  if (hv::MeshRenderer* r = meshRend.live()) r->setEnabled(state);
}

void Bag::OnInteraction() {
  InteractionScript* hands = InteractionScript::Singleton(engine());
  if (!hands || !hands->isHoldingAWeapon) return;
  GameServices& game = GameServices::of(engine());
  // A clean weapon, or one that would give the player away, is no use to frame anyone.
  if (!hands->IsHoldingABloodyItemWithoutFingerprints()) {
    game.hint(HintText::LeftFingerprints);
    return;
  }
  if (hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine())) {
    // Trigger colliders on the NPC layer count as well as solid ones, and without a physics world
    // this check is skipped.
    const auto near = world->overlapSphere(transform().position(), kWitnessRadius, hv::LayerMask::ofLayer(hv::Layers::kNPC),
                                           hv::QueryTriggerInteraction::Collide);
    if (!near.empty()) {
      game.hint(HintText::SomeoneCanSee);
      return;
    }
  }
  game.hint(HintText::ItemHidden);
  // From here the planting is final: the slot is emptied and the trigger goes off, even when no
  // owner is known and no name can be recorded.
  framed = true;
  hands->ClearActiveSlot();
  SetInteractability(false);
  if (bagOwner)
    if (PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine()))
      registry->framedCharacterOwnerName = bagOwner->npcName;
}
