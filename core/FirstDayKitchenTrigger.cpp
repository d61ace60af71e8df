/*
 * Moves itself to a named place in the home, then starts the hub's first-day cutscene once when
 * the player enters with a living guest and no weapon.
 */
#include "core/FirstDayKitchenTrigger.h"

#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/InteractionScript.h"

void FirstDayKitchenTrigger::start() {
  if (hv::GameObject* place = engine().find(kPlace)) transform().setPosition(place->transform().position());
}

void FirstDayKitchenTrigger::onTriggerEnter(hv::Collider& other) {
  if (played) return;
  GameScript* hub = GameCore.live() ? GameCore.live() : GameScript::Singleton(engine());
  if (!hub) return;
  // A collider may belong to a body higher up, so the tag is read from the rigidbody's object when
  // there is one.
  hv::GameObject& g = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
  if (!g.compareTag("Player")) return;
  Interactable* guest = hub->trackedNPC.live();
  InteractionScript* hands = hub->interactionScript.live();
  // Armed, or with the guest already dead, the evening goes the other way.
  if (!guest || guest->isDead || (hands && hands->isHoldingAWeapon)) return;
  // Set before starting, so another entry cannot start the cutscene twice.
  played = true;
  hub->startRoutine(hub->SabethLunwickFirstDayCutscene());
}
