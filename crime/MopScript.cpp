/*
 * Starts the cleaning of blood pools the mop touches. Init must run first, as both callbacks do
 * nothing until then; after that update copies the hands' cleaning state and the trigger acts on
 * that copy.
 */
#include "crime/MopScript.h"

#include "crime/BloodScript.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "player/InteractionScript.h"

void MopScript::Init(InteractionScript& hands) {
  interactionScript = hv::refOf(&hands);
  isInitialized = true;
}

void MopScript::update() {
  if (!isInitialized) return;
  InteractionScript* hands = interactionScript.live();
  isCleaning = hands && hands->isCleaningTheFloor;
}

void MopScript::onTriggerStay(hv::Collider& other) {
  if (!isInitialized || !isCleaning || !other.gameObject().compareTag(BloodScript::kTag)) return;
  auto* pool = other.gameObject().getComponent<BloodScript>();
  if (!pool) return;
  pool->ApplyChangesToBloodPond(false);
  // Reported on each contact, even with a pool already shrinking.
  if (InteractionScript* hands = interactionScript.live()) hands->DoingIncriminatingAction(kIncriminatingSeconds);
}
