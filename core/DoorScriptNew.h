#pragma once
// A door in a doorway: NPCs walking into its trigger open it and hold it open while they are
// inside; the player opens and closes it by hand. A door with a key item starts locked: it
// ignores NPCs (bar its owner, on an owner-only door) and refuses the player, with a hint, until
// the player carries the key; then it unlocks for good.
//
// The animator's bool "Open" swings the leaves; the opening and closing clips call OpenSound and
// CloseSound, which play the door's clips and, on doors that stop walkers only while closed,
// switch the leaves' colliders and navigation obstacles.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "player/InteractableEntity.h"
#include "player/ItemScript.h"

namespace hv {
class Animator;
class AudioClip;
class AudioSource;
class Collider;
class NavMeshObstacle;
}  // namespace hv
class Hints;
class PlayerInventory;

class DoorScriptNew : public InteractableEntity {
 public:
  static constexpr const char* kOpenParameter = "Open";
  static constexpr const char* kNpcTag = "NPC";
  static constexpr const char* kTag = "Door";
  // What the animation events call.
  static constexpr const char* kOpenSoundEvent = "OpenSound";
  static constexpr const char* kCloseSoundEvent = "CloseSound";

  hv::Ref<PlayerInventory> inventory;
  // The hint service; the engine's own when left unset.
  std::shared_ptr<Hints> alertScript;
  ItemRef itemToOpenDoor;
  hv::Ref<hv::Animator> doorAnim;
  std::shared_ptr<hv::AudioClip> doorOpen, doorClose;
  hv::Ref<hv::AudioSource> audioSource;
  hv::Ref<hv::Collider> colOne, colTwo;
  hv::Ref<hv::NavMeshObstacle> colOneObstacle, colTwoObstacle;
  bool disableCollidersOnClose = false;
  bool shouldBeClosedOnTriggerExit = false;
  bool makeSounds = false;
  bool hideMeshOnUnlock = false;
  bool hasSpecialOwners = false;
  std::string nameOfNPCwhocanopendoor;
  hv::Ref<hv::GameObject> meshToHideOnUnlock;
  bool isLocked = false;
  bool additionalMeshHidden = false;
  // The NPC colliders inside the trigger; an owner of an owner-only door is listed twice.
  std::vector<hv::Ref<hv::Collider>> collidersList;

  void awake() override;
  void update() override;
  void onTriggerEnter(hv::Collider& other) override;
  void onTriggerExit(hv::Collider& other) override;

  // The player uses the door.
  void DoorAction();
  void OpenSound();
  void CloseSound();
  void ToggleCollider(bool state);
  // One entry of the capsule collider of `col`.
  void RemoveColliderFromList(hv::GameObject* col);
  // Entries whose collider is gone (an NPC destroyed inside the trigger sends no exit).
  void CleanMissingColliders();
  bool GetAnimBool() const;

 private:
  void setOpen(bool open);
  bool isOwner(const hv::Collider& c) const;
  void removeOne(const hv::Collider* c);
};
