#pragma once
// What the interaction component asks of the rest of the game: physics queries, the NPC in
// reach, the hub, the evidence registry, noise, hints, the player controller, the animator and
// the HUD. Each hook is empty by default and then does nothing (a query answers "no"); the scene
// builder fills the hooks whose subsystem is in the scene, and tests fill them to watch.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {
class Component;
class GameObject;
}  // namespace hv
class InteractableEntity;
class ItemInteractable;
class ToolInteractable;

// What the interaction needs to know of an NPC in reach.
struct NpcView {
  int npcId = -1;
  bool isSenpai = false;
  bool isSpooked = false;
  // The schedule entry in force, if any, and whether it forbids talking.
  bool hasCurrentEntry = false;
  bool entryCanBeDisturbed = false;
};

struct InteractionServices {
  // ---- physics --------------------------------------------------------------------------
  // Colliders touching the sphere on the mask's layers (triggers as the physics default),
  // written into `out` (at most `capacity`); returns how many.
  std::function<int(const hv::Vec3& center, float radius, std::uint32_t layerMask, hv::Ref<hv::Component>* out, int capacity)>
      overlapSphere;
  // Whether a ray of that length hits the "Structure" layer, triggers included.
  std::function<bool(const hv::Vec3& origin, const hv::Vec3& direction, float length)> structureHit;
  // A box collider with the thrown-item physics material on a tool put into the world.
  std::function<void(hv::GameObject& tool)> addToolCollider;
  // A rigid body with continuous collision detection, at rest, then the impulse.
  std::function<void(hv::GameObject& tool, const hv::Vec3& impulse)> launchThrownTool;

  // ---- NPCs ------------------------------------------------------------------------------
  // The NPC behind an interactable; none when it is not an NPC.
  std::function<std::optional<NpcView>(InteractableEntity&)> npcOf;
  std::function<void(InteractableEntity& npc)> talk;    // start the conversation
  std::function<void(InteractableEntity& npc)> attack;  // the attack scene
  // The nurse sees the player pick up the syringe.
  std::function<void()> nurseCheck;

  // ---- world objects of the game core ----------------------------------------------------
  std::function<bool(InteractableEntity&)> isDesk;
  std::function<bool(InteractableEntity&)> isDoor;
  std::function<void(InteractableEntity& door)> doorAction;

  // ---- the hub ---------------------------------------------------------------------------
  std::function<bool()> leftSchool;
  std::function<bool()> isHouseEvening;
  std::function<void()> onSleepTrigger;
  std::function<void()> onAttendingToClass;
  std::function<void()> loadRewardedAd;
  std::function<void(ItemInteractable&)> stealingCheck;

  // ---- evidence, noise, hints -------------------------------------------------------------
  std::function<void(ToolInteractable&)> addToolEvidence;
  std::function<void(ToolInteractable&)> removeToolEvidence;
  std::function<void(const std::string& type, float radius, const hv::Vec3& at)> noise;
  std::function<void(const std::string& hintKey)> hint;

  // ---- the player controller ----------------------------------------------------------
  std::function<bool()> isCrouching;
  std::function<void()> standUp;
  std::function<void(const hv::Vec3& target)> playPickUp;
  std::function<void(float)> setEquipWeight;
  std::function<int()> bloodLevel;  // 0 Zero .. 3 High
  std::function<void(int)> setBloodLevel;
  std::function<bool()> isInsane;
  std::function<void(bool)> setHalted;
  std::function<void(bool)> setGravity;
  std::function<void()> playClassSit;
  std::function<void()> playStandUp;
  std::function<void()> knockOut;
  std::function<void()> playApprehended;
  // Puts the gloves on the model (true) or hides them, through the model's hand component.
  enum class GlovesResult { NoPlayerModel, NoHandComponent, Off, On };
  std::function<GlovesResult(bool wear)> setGloves;
  std::function<void(const hv::Vec3& at)> dropGlovesPickUp;
  std::function<void(bool visible)> setTakeOffGlovesButton;

  // ---- the animator -----------------------------------------------------------------------
  std::function<void(int layer, float weight)> setLayerWeight;
  std::function<void(const std::string&)> setTrigger;
  std::function<void(const std::string&, bool)> setBool;

  // ---- HUD, phone and pause menu --------------------------------------------------------------
  std::function<void(bool open)> setSlotTab;
  std::function<void(bool visible)> setFifthSlotVisible;
  std::function<void(bool visible)> setThrowButtonVisible;
  std::function<void(int buttonType)> showActionButton;  // None (13) hides them all
  std::function<void(bool hidden)> hideControls;
  std::function<void()> putPhoneAway;
  std::function<void()> closeSkipTime;
  std::function<void(const std::string& clip)> playSound;
  // Parts that are built elsewhere: the hiding-spot search while pulling a body and the
  // pulled-body buttons.
  std::function<void()> hidingSpotSearch;
  std::function<void()> dropPulledBody;
  std::function<void(InteractableEntity& corpse)> startPulling;
  std::function<void()> hidePulledBody;
  std::function<void()> restartContinuousAction;
  std::function<void()> giggle;
  std::function<void()> toggleObjectiveList;
};
