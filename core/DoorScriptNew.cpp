/*
 * Drives one animator flag from two sides. NPC contacts are kept in collidersList, and update()
 * holds the door open while any remain; DoorAction() toggles it and deals with the lock. The open
 * and close messages then play the sounds and switch the leaves' colliders and obstacles.
 */
#include "core/DoorScriptNew.h"

#include <algorithm>

#include "core/GameServices.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "player/PlayerInventory.h"

void DoorScriptNew::awake() {
  // Read once: an item assigned after this point does not lock the door.
  isLocked = itemToOpenDoor != nullptr;
  if (!alertScript) alertScript = GameServices::of(engine()).hints;
  bindMessage(kOpenSoundEvent, [this](const hv::MessageArg&) { OpenSound(); });
  bindMessage(kCloseSoundEvent, [this](const hv::MessageArg&) { CloseSound(); });
}

void DoorScriptNew::update() {
  // A collider destroyed inside the trigger may send no exit, and its stale entry would hold the
  // door open.
  CleanMissingColliders();
  if (!collidersList.empty()) setOpen(true);
}

bool DoorScriptNew::isOwner(const hv::Collider& c) const {
  return hasSpecialOwners && c.gameObject().name() == nameOfNPCwhocanopendoor;
}

void DoorScriptNew::onTriggerEnter(hv::Collider& other) {
  if (!other.gameObject().compareTag(kNpcTag)) return;
  // The owner opens an owner-only door even while it is locked; once it is unlocked the owner
  // is counted a second time, as anyone else.
  if (isOwner(other)) collidersList.push_back(hv::refOf(&other));
  if (!isLocked) collidersList.push_back(hv::refOf(&other));
}

void DoorScriptNew::onTriggerExit(hv::Collider& other) {
  if (!other.gameObject().compareTag(kNpcTag)) return;
  if (isOwner(other)) {
    removeOne(&other);
    // If another NPC is still listed, the next update() sets the flag back to open.
    setOpen(false);
  }
  if (!isLocked) {
    removeOne(&other);
    CleanMissingColliders();
    if (shouldBeClosedOnTriggerExit && collidersList.empty()) setOpen(false);
  }
}

void DoorScriptNew::DoorAction() {
  if (isLocked && inventory.alive()) {
    if (!itemToOpenDoor || !inventory->HasItem(itemToOpenDoor->itemID)) {
      if (alertScript) alertScript->show(HintText::DoorClosed);
      return;
    }
    if (hideMeshOnUnlock && !additionalMeshHidden) {
      if (hv::GameObject* mesh = meshToHideOnUnlock.live()) mesh->setActive(false);
      additionalMeshHidden = true;
    }
    isLocked = false;
  }
  // Unlocking falls through to here, so the action that uses the key also opens the door. While
  // NPCs are listed, update() overrides a close.
  setOpen(!GetAnimBool());
}

void DoorScriptNew::OpenSound() {
  if (!makeSounds) return;
  if (hv::AudioSource* a = audioSource.live(); a && doorOpen) a->playOneShot(doorOpen);
  if (disableCollidersOnClose) ToggleCollider(false);
}

void DoorScriptNew::CloseSound() {
  if (!makeSounds) return;
  if (hv::AudioSource* a = audioSource.live(); a && doorClose) a->playOneShot(doorClose);
  if (disableCollidersOnClose) ToggleCollider(true);
}

void DoorScriptNew::ToggleCollider(bool state) {
  for (auto* c : {colOne.live(), colTwo.live()})
    if (c) c->setEnabled(state);
  for (auto* o : {colOneObstacle.live(), colTwoObstacle.live()})
    if (o) o->setEnabled(state);
}

void DoorScriptNew::RemoveColliderFromList(hv::GameObject* col) {
  if (!col) return;
  // Drops one entry, and only for the object's capsule; an object without one changes nothing.
  removeOne(col->getComponent<hv::CapsuleCollider>());
}

void DoorScriptNew::CleanMissingColliders() {
  std::erase_if(collidersList, [](const hv::Ref<hv::Collider>& c) { return !c.alive(); });
}

// Without an animator the door counts as closed.
bool DoorScriptNew::GetAnimBool() const {
  const hv::Animator* a = doorAnim.live();
  return a && a->getBool(kOpenParameter);
}

void DoorScriptNew::setOpen(bool open) {
  if (hv::Animator* a = doorAnim.live()) a->setBool(kOpenParameter, open);
}

// Erases a single entry, because an owner may be listed twice and onTriggerExit() calls this once
// for each. A collider that is not listed is ignored, as when the door was unlocked between the
// owner's entry and exit.
void DoorScriptNew::removeOne(const hv::Collider* c) {
  if (!c) return;
  auto it = std::find_if(collidersList.begin(), collidersList.end(), [c](const hv::Ref<hv::Collider>& r) { return r.get() == c; });
  if (it != collidersList.end()) collidersList.erase(it);
}
