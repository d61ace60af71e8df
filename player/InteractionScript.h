#pragma once
// The player's hands: finds the nearest interactable around the player, offers what can be done
// with it (a floating prompt on desktop, an action button on phones), runs the action once the
// interaction input has been held for more than a second, and carries the five tool slots. It
// also holds the player's state flags that NPC sight, the police, conversations and the HUD read.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/physics/Layers.h"
#include "player/InteractableEntity.h"
#include "player/Slot.h"
#include "player/ToolScript.h"

namespace hv {
class AudioSource;
class Engine;
class InputActionAsset;
class InputAction;
}  // namespace hv
class InteractableEntity;
class ItemInteractable;
class ToolInteractable;
class InteractableObject;
class ConditionalInteractableObject;
class PlayerInventory;
class WeaponEquipScript;
class ToolInventoryManager;
class ThirdPersonCam;
class InteractionPhysics;
class GameServices;
class Interactable;
class GoreManager;
class CorpsePropertiesScript;
namespace hv {
class ParticleSystem;
class Transform;
}  // namespace hv

class InteractionScript : public hv::Component {
 public:
  enum class ButtonType {
    Interact = 0, PickUpItem = 1, PickUpTool = 2, Attack = 3, Sit = 4, Door = 5, FillBottle = 6, CorpseInteract = 7,
    Shower = 8, HideCorpse = 9, Sleep = 10, InteractionObject = 11, Mop = 12, None = 13, ConditionalInteractionObject = 14,
    GasCan = 15
  };
  static constexpr int kButtonTypeCount = 16;
  enum class AttackingDirection { FromBehind = 0, FromFront = 1 };

  // ---- search ---------------------------------------------------------------------------------
  static constexpr float detectRadius = 4.0f;
  // The buffer's first size; a classroom of desks, chairs and students overflows it, and a full
  // buffer is grown and the overlap repeated, so the nearest interactable is never left out.
  static constexpr int kBufferSize = 25;
  // Squared reach: closer than 2 m.
  static constexpr float kReachSqr = 4.0f;
  // Layers the search never looks at: ground, structure, the player, ragdoll bones, NPC sight.
  static constexpr std::uint32_t layerMaskDetectFilter = ~((1u << 6) | (1u << 7) | (1u << 8) | (1u << 13) | (1u << 21));
  static constexpr int kStructureLayer = hv::Layers::kStructure;
  static constexpr int kToolLayer = hv::Layers::kTool;
  static inline const hv::Vec3 halfUpVec{0, 0.5f, 0};
  // Wall check: the ray stops this short of the target so the target's own collider never counts.
  static constexpr float kWallCheckSkin = 0.1f;
  static constexpr float kShowerReach = 1.0f;
  static const std::vector<std::string>& CandidateTags();

  // ---- timings ----------------------------------------------------------------------------------
  static constexpr float timeToInteract = 1.0f;
  static constexpr float kSlotTabTime = 3.0f;
  static constexpr float timeToMopDisable = 0.3f;
  static constexpr float waitAfterThrowing = 3.0f;
  static constexpr float kKnockedOutTimeScale = 0.2f;

  // ---- tools in the world ------------------------------------------------------------------------
  static constexpr float kDropBelowPlayer = 0.9f;
  static constexpr float kThrowImpulse = 6.0f;
  static constexpr int kHandsSlot = 4;
  static constexpr int kSlotCount = 5;
  // NPCs the player may neither talk to nor attack while armed.
  static constexpr int kUnattackableNpcA = 50;
  static constexpr int kUnattackableNpcB = 36;

  // ---- references -------------------------------------------------------------------------------
  // The player controller; the one on the same object unless the scene sets another.
  hv::Ref<ThirdPersonCam> player;
  // The search's and the throw's physics: the engine's world unless a test stands in.
  std::shared_ptr<InteractionPhysics> physics;
  hv::Ref<PlayerInventory> inv;
  hv::Ref<WeaponEquipScript> weaponEquipScript;
  hv::Ref<ToolInventoryManager> inventoryManager;
  // The player's own sounds (equipping a tool, the gloves) play here.
  hv::Ref<hv::AudioSource> playerSource;
  std::string inputAssetPath = "PlayerMovementMap";

  // ---- state flags ------------------------------------------------------------------------
  bool isTalking = false;
  bool isCleaningTheFloor = false;
  bool secondaryContiniousActivity = false;
  bool isHoldingAVisiblyHarmfulWeapon = false;
  bool isHoldingAWeapon = false;
  bool isHoldingAMop = false;
  bool isHoldingAGasCan = false;
  bool pouringFromCanister = false;
  bool isKillingAPerson = false;
  bool isSitting = false;
  bool isPullingACorpse = false;
  bool isDoingSomethingIllegal = false;
  bool isTrespassing = false;
  bool canAttendClasses = false;
  bool attendingClasses = false;
  bool isInvActive = false;
  bool CanInteract = true;
  bool isKnocked = false;
  bool isNearATrashBin = false;
  bool wearsGloves = false;
  bool isGiggling = false;
  bool hasTriggeredATeacher = false;
  bool disableInteractionCheck = false;
  bool isPerformingASpecialAction = false;

  // ---- timers -----------------------------------------------------------------------------
  float UIClosingTime = kSlotTabTime;
  float holdTimer = 0;
  float dropHoldTimer = 0;
  // At the disable time nothing is being cleaned or poured.
  float mopProcessTimer = timeToMopDisable;
  bool illgAction = false;
  float illgActionTimer = 0;

  // ---- the targets in reach -------------------------------------------------------------------
  hv::Ref<InteractableEntity> interactable;  // the NPC
  hv::Ref<InteractableEntity> currentSenpai;  // set by the hub on a Yandere day
  hv::Ref<ItemInteractable> iteminteractable;
  hv::Ref<ToolInteractable> toolInteractable;
  hv::Ref<InteractableObject> interactableObject;
  hv::Ref<ConditionalInteractableObject> conditionalInteractableObject;
  hv::Ref<InteractableEntity> corpseTransformTrigger;
  hv::Ref<InteractableEntity> desk;
  hv::Ref<InteractableEntity> doorScript;
  hv::Ref<hv::GameObject> npcpos;
  hv::Ref<hv::GameObject> itempos;
  hv::Ref<InteractableEntity> currentInteractable;
  ButtonType currentButtonType = ButtonType::None;
  int interactionCheckFrequency = 5;
  // Scene setting: whether the giggle key is listened to at all.
  bool canLaugh = false;

  // ---- slots ----------------------------------------------------------------------------------
  std::array<Slot, kSlotCount> slots;
  int ActiveSlot = 0;
  int lowestSlotNumber = 0;
  int equippedTool = 0;  // index of the active slot
  ToolRef toolInform;
  bool wearingBag = false;
  bool slotTabOpen = false;
  bool fifthSlotVisible = false;
  std::string emptySlotImage = "UI/EmptySlot";
  std::string equipSound = "Sounds/Equip";
  std::string knifeEquipSound = "Sounds/KnifeEquip";
  std::string katanaEquipSound = "Sounds/KatanaEquip";

  // ---- the desktop prompt ---------------------------------------------------------------------
  bool pickUpPopUpShown = false;
  std::string popUpText;
  hv::Vec3 popUpTarget{};
  float interactProgressFill = 0;
  std::string talkLSt = "Talk", attackLStr = "Attack", pullLStr = "Pull", dropLStr = "Drop", doorLStr = "Door",
              sitLStr = "Sit", takeashowerLStr = "Take a shower", washLStr = "Wash", hideCorpseLStr = "Hide",
              sleepLStr = "Sleep", interactLStr = "Interact", cleanFloorLStr = "Clean";

  // ---- the scene's one interaction component ----------------------------------------------------
  static InteractionScript* Singleton(hv::Engine& e);

  // ---- component ------------------------------------------------------------------------------
  InteractionScript();
  ~InteractionScript() override;
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onDestroy() override;

  // ---- nearest interactable -------------------------------------------------------------------
  hv::GameObject* ClosestInteractableTransform() const { return m_closestInteractableTransform.live(); }
  void SetClosestInteractableTransform(hv::GameObject* t);
  using InteractableChangeListener = std::function<void(hv::GameObject*)>;
  int addInteractableChangeListener(InteractableChangeListener l);
  void NoInteractablesAround();
  // True when a structure stands between the player and the target.
  bool DoesCollideAgainstLayer(const hv::GameObject& target) const;
  // The phone's button n, for the button type n; any other number does nothing.
  void OnActionButtonHeldAndroid(int enumInteger);
  // The action of a button type, as the key's hold and the phone's button run it.
  void RunAction(ButtonType type);
  void InteractPopup(bool state, const std::string& content);
  void MovePopup(const hv::GameObject& target);

  // ---- the player's state -----------------------------------------------------------------------
  bool IsBusy() const { return !CanInteract || isPullingACorpse || isKnocked || isPerformingASpecialAction; }
  bool IsSuspicious() const;
  void DoingIncriminatingAction(float floatToSetTimer);
  void PerformSpecialAction(bool state, bool disableInteractionCheckVal);
  // Every action taken through the hands stands a crouching player up first.
  void StandUpIfCrouching();
  // The one test of an NPC not being free to talk, for the key and the phone's button alike.
  static bool NpcMayNotBeDisturbed(const NpcView& npc);
  void StudentCantTalkHint();
  void Sit(hv::GameObject* target);
  void CancelSitState();
  void KnockedOut();
  void Apprehended();
  void RaisePlayerBloodLevel();
  // A noise at the player that NPCs can hear: "StrangeSound" 10 m, "Giggle" 8 m, "Scream" 12 m;
  // other kinds make none.
  void TriggerSound(const std::string& soundType);
  static float NoiseRadius(const std::string& soundType);
  // A one-shot on the player's audio source.
  void PlaySound(const std::string& clip);

  // ---- slots ------------------------------------------------------------------------------------
  int ActiveSlotPublic() const { return ActiveSlot; }
  int HighestSlotNumber() const { return wearingBag ? 3 : 1; }
  void WearBag(bool state);
  Slot& GetSlot(int slotNum) { return slots.at(static_cast<std::size_t>(slotNum)); }
  void HighlightSlot(int slotnumber);
  void ChangeSlotHandheld(int slot);
  void SelectNextSlot();
  void SelectPreviousSlot();
  // A slot key: 0 and 1 always, 2 and 3 with the bag, each opening the slot tab.
  void SelectSlotFromKey(int slot);
  // The active slot of a save; one outside 0 to 4 falls back to 0.
  void SetActiveSlotFromSave(int slot);
  void ShowHeldItems(int slot);
  void InventoryAnimation();
  bool IsHoldingAnItem() const { return slots[ActiveSlot].DoesContainItem(); }
  bool IsHoldingASpecificTool(int neededToolID) const { return slots[ActiveSlot].DoesContainSpecificItem(neededToolID); }
  bool IsHoldingABloodyItemWithoutFingerprints() const {
    return slots[ActiveSlot].DoesContainBloodyItem() && !slots[ActiveSlot].doesHaveFingerprintsOn;
  }
  ToolRef DoesHaveHandheldWeapon() const;
  ToolRef DoesHaveSpecificWeapon(int toolID) const;
  bool DoesSlotHaveSpecificWeapon(int slotnum, int toolID) const;
  bool DoesHaveBloodyWeapons() const;
  bool DoesHaveBloodyWeaponsWithFingerprints() const;
  bool DoesHaveMetallicItems() const;
  ToolRef GetBloodyWeaponToolInfo() const;
  static bool CheckIfWeaponIsVisiblyHarmful(const ToolScript* tool);
  static bool CheckIfWeaponIsDeadly(const ToolScript* tool);

  void PickupTool();
  void DropTool(int slotNum, bool throwItem);
  void ToolDropTrigger(int slotnum) { DropTool(slotnum, false); }
  // The tool leaves its slot as a drop takes it, without landing anywhere: the big tool's slot
  // hides and the hands go back to slot 0 if they held it; a small slot shows the hand again.
  void TakeToolFromSlot(int slotNum);
  void ThrowItem();
  void ThrowItemTrigger();
  void ThrowItemProcessEnd();
  void RemoveAllTools();
  void ClearSpecificSlot(int slotnum, bool isActiveSlot);
  void ClearActiveSlot() { ClearSpecificSlot(ActiveSlot, true); }
  void AssignSlotFromSave(int slotNum, ToolRef toolScriptToAssign, bool isBloody, bool containsFingerprints);
  void SetWeaponBloody();
  void SetWeaponBloodLevel(bool isBloody);
  // False, with the gloves left where they were, when the player's model cannot wear them.
  bool OnGlovesWorn();
  void OnGlovesTakenOff();
  // The breakable tool in hand breaks on the attack and leaves its slot.
  void DestroyDestroyableTool();
  // A tool put into the world, dropped at the feet or thrown from the hand; null for none.
  ToolInteractable* InstantiateTool(ToolRef tool, bool isBloody, bool fingerprints, bool thrown);
  hv::Vec3 ToolPositionOnPlacedNearPlayer() const;
  hv::Vec3 ToolPositionOnThrown() const;

  // ---- poisoning a lunch (InteractionScriptPoisoning.cpp) -----------------------------------------
  static constexpr double kPoisoningSeconds = 3.0;
  static inline const std::string kPoisoningState = "Poisoning";
  void AnimatePlayerPoisoning();
  hv::Routine PoisoningProcessIE();

  // ---- attacks (InteractionScriptAttacks.cpp) ----------------------------------------------------
  // Beside the victim counts as in front: only from 105 degrees off its forward on is it behind.
  static constexpr float kFromBehindAngle = 105.0f;
  static constexpr float kRadToDeg = 57.29578f;
  static constexpr float kAttackSanityCost = 25.0f;
  // Two-handed and katana kills bloody the clothes only below this sanity.
  static constexpr float kClothesBloodySanityBelow = 80.0f;
  static constexpr float kScreamRadius = 12.0f;
  static inline const std::string kScreamNoise = "Scream";
  static constexpr float kPlayerSceneLift = 0.97f;
  static constexpr int kKatanaToolId = 13;
  enum class AttackKind { Stab, Smash, TwoHanded, Katana };
  // One row of the paired scenes: where the player stands (metres ahead of the victim, negative
  // behind), whether both face each other (else the player takes the victim's rotation), the two
  // animations, and the seconds to the outcome and after it.
  struct PairedScene {
    std::string playerAnimation, victimAnimation;
    float ahead = 0;
    bool facing = false;
    float timeToOutcome = 0, afterOutcome = 0;
  };
  struct AttackChoice {
    AttackKind kind = AttackKind::Stab;
    bool knockOut = false;
  };
  static PairedScene SceneFor(AttackKind kind, AttackingDirection dir, bool knockOut);
  // The scene the tool in the slot plays.
  static AttackChoice ChooseAttack(const ToolScript& tool, const Slot& equipped);
  static AttackingDirection AttackingDirectionFor(const hv::Vec3& victimForward, const hv::Vec3& victimToPlayer);
  AttackingDirection GetAttackingPosition(const hv::Transform& preyTransform) const;
  static bool FightsBack(const Interactable& victim, AttackingDirection dir, bool policeCalled);
  // Neither being killed nor dead: an NPC the prompt and the phone's button may attack.
  static bool MayBeAttacked(const InteractableEntity& npc);
  // One frame of the interaction input held on the NPC of the attack prompt.
  void KillProgress(InteractableEntity& npci);
  // Starts the attack scene on the NPC; false when none starts (no NPC that may be attacked).
  bool StartAttack(InteractableEntity& npc);
  hv::Routine AttackScene(hv::Ref<Interactable> npc);
  void InstantiateBloodParticlesToTheVictim(hv::GameObject* ragdoll);
  // The developer console's rooftop push.
  void PushFromRooftop(InteractableEntity& target);
  // The attack animations' strike: the tool's sound and effect, then a breakable tool breaks.
  void TakeActionOnAttackAnimation();
  void MakeAttackSound();
  void CheckIfWeaponHasSpecialProperties() { DestroyDestroyableTool(); }
  bool AttackRunning() const { return attackRoutine_.running(); }

  // The victim during a scene.
  hv::Ref<hv::GameObject> prey;
  hv::Ref<GoreManager> goreManager;
  std::string stabSound = "Sounds/Stab";
  std::string bluntSmashSound = "Sounds/BluntSmash";
  std::string katanaSwooshSound = "Sounds/KatanaSwoosh";
  std::string vaseBreakSound = "Sounds/VaseBreak";
  std::string packOfFlourBreakSound = "Sounds/PackOfFlourBreak";

  // ---- bodies (InteractionScriptBodies.cpp) -----------------------------------------------------
  static inline const std::string corpseTransformHeadString =
      "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_C_Neck/J_Bip_C_Head";
  static inline const std::string kCorpseHidingSpotTag = "CorpseHidingSpot";
  static inline const std::string kConditionalBodyHidingSpotTag = "ConditionalInteractableBodyHidingSpot";
  static inline const hv::Vec3 kPulledHeadLocalEuler{0, 0, 120};
  // The hiding-spot search leaves out the layers no spot stands on (the ground, walls, the
  // player, the bones of bodies, the one in hand among them, and sight volumes), and keeps a
  // buffer of its own: with every layer in a buffer of 25, the pulled body's sixteen bones and
  // a row of lockers crowd the nearest spot out.
  static constexpr std::uint32_t kHidingSpotSearchMask = layerMaskDetectFilter & ~(1u << hv::Layers::kCorpse);
  static constexpr int kHidingSpotBufferSize = 64;
  // The head bone being held, the parent it came from, the body's root and its record.
  hv::Ref<hv::GameObject> pulledCorpse;
  hv::Ref<hv::GameObject> pulledCorpseHeadParent;
  hv::Ref<hv::GameObject> pulledCorpseRoot;
  hv::Ref<CorpsePropertiesScript> pulledCorpseProperties;
  // The hiding spot in reach while pulling, if any.
  hv::Ref<hv::GameObject> bodyHidingSpot;

  // Takes the body whose collider this is by the head; nothing without the hand, the model, the
  // body's record or its head bone.
  void PullCorpse(hv::Transform& corpseTransform);
  // Lets go of the pulled body where it is; nothing when no body is pulled.
  void DropCorpse();
  // The pulled body into the spot of this collider, by the spot's rules.
  void HideCorpseProcess(hv::GameObject& hideSpotCollider);
  CorpsePropertiesScript* GetCurrentPulledCorpse() const;
  hv::GameObject* GetPulledCorpse() const { return isPullingACorpse ? pulledCorpseRoot.live() : nullptr; }
  // Whether the pulled body can leave the hand: the model, its head, its root and the head's
  // parent all still there.
  bool CanReleasePulledCorpse() const;
  // Ends pulling and destroys the body; false (nothing changed) when it cannot leave the hand.
  bool HideCorpse();
  // Ends pulling, records the locker on the body and puts the body object away inside it;
  // false (nothing changed) when it cannot leave the hand.
  bool HideCorpseInLocker(int lockerID);
  // Starts pulling a body a locker hands back; nothing for none.
  void PullCorpseRemotely(hv::GameObject* usedCorpseTransform);
  void RemoveCorpseFromPoliceInvestigationScript();
  void RemoveCorpseFromPoliceInvestigationScriptIncinerator();
  // While pulling, in place of the nearest-interactable search: the hiding spot within reach
  // (closer than 2 m) offers the hide, else the body can be dropped.
  void HidingSpotSearch();
  // ---- the world's objects and the continuous tools (InteractionScriptObjects.cpp) ----------------
  // Petting: the player stands this far behind the cat along its forward, turned to a fixed
  // yaw, a little short of the cat's z.
  static constexpr float kPetCatBehind = 0.733f;
  static constexpr float kPetCatYaw = 90.0f;
  static constexpr float kPetCatZShift = 0.06f;
  static constexpr double kPetCatSeconds = 5.0;
  static inline const std::string kPettingCatState = "PettingCat";
  void PetCat(hv::Transform& catTransform);
  hv::Routine PetCatIE(hv::Vec3 catPosition, hv::Vec3 catForward);

  static inline const std::string kCleanBool = "CleanBool";
  static inline const std::string kPouringCanBool = "PouringCan";
  // The dousing box ahead of the spout.
  static constexpr float gasOverlaywidth = 0.71f;
  static constexpr float gasOverlayheight = 1.31f;
  static constexpr float gasOverlaylength = 1.3f;
  static inline const hv::Vec3 kCanPouringPosition{0.151f, -0.087f, -0.099f};
  static inline const hv::Quat kCanPouringRotation{0.7042f, 0.5969f, -0.261f, -0.2822f};
  static inline const hv::Vec3 kCanCarriedPosition{0.449f, -0.066f, -0.073f};
  static inline const hv::Quat kCanCarriedRotation{0.7585f, 0.6513f, -0.0101f, 0.0117f};
  static inline const hv::Vec3 kGasSpoutPosition{0.25f, 1.05f, 0.45f};
  static constexpr float kGasSpoutPitch = 20.0f;
  // The particle system at the can's spout; made ahead of the hand when the scene sets none.
  hv::Ref<hv::ParticleSystem> gasolineParticles;
  bool PourCanister() const { return pouringFromCanister; }
  // Turns the can to the pouring or the carried pose when the value changes.
  void SetPourCanister(bool pouring);
  // Stand up and clean (or pour) for a while from now.
  void MopInteractProgress();
  // Cleaning or pouring stops at once.
  void ResetMop();
  // The pouring animation's event: the gasoline flows and every NPC in the box ahead is doused.
  void InstantiateGasolineParticles();
  std::vector<Interactable*> NpcsInDousingBox(const hv::Transform& spout) const;

  // How many times the collider buffer was filled (every n-th frame).
  int searchesRun() const { return searchesRun_; }
  int bufferCount() const { return bufferCount_; }

 private:
  void InteractionCheck();
  // The mop's or the gas can's prompt and timer, each frame either is held.
  void ContinuousActionCheck();
  hv::ParticleSystem* GasolineParticles();
  void NearestInteractableSearch();
  void ChooseAction();
  // Offers the action of a kind: the prompt on desktop, the button on phones.
  void Offer(ButtonType type, const std::string& text, const hv::GameObject& target);
  void ShowButtonForInteraction(ButtonType type);
  // True once the interaction input has been held on this target for longer than a second.
  bool HoldCompleted();
  // True while the interaction input is held on the target it began on; else the hold restarts.
  bool HoldHeld();
  // The same, for a target that is not an interactable (a hiding spot, the pulled head).
  bool HoldHeldOn(hv::GameObject* target);
  bool HoldCompletedOn(hv::GameObject* target);
  // Ends pulling: the head back on its bone and the pulled references forgotten.
  void ReleasePulledHead(bool kinematicAfter);
  void SetPullingAnimator(bool state);
  hv::GameObject* PlayerModel() const;
  void TalkTo(InteractableEntity& npc);
  void PickUpItem();
  void TakeShower(const hv::GameObject& shower);
  void WashActiveTool();
  void SetOutlines(int active);
  void playEquipSound(const ToolScript& tool);
  bool handheld() const;
  std::string toolPrompt(const ToolScript& tool) const;
  hv::Routine ThrowSafetyWait();
  // False (with the reason logged) when the model cannot wear gloves; the flag then stays.
  bool ApplyGloves(bool wear);
  // Puts the gloves on the player's model (true) or hides them, through the model's hand
  // component.
  enum class GlovesResult { NoPlayerModel, NoHandComponent, Off, On };
  GlovesResult WearGlovesOnModel(bool wear);
  GameServices& game() const;
  void setSlotTab(bool open);
  void setFifthSlotVisible(bool visible);

  // ---- the actions of the button types ----
  using Action = void (InteractionScript::*)();
  static const std::array<Action, kButtonTypeCount>& Actions();
  void TalkToNpcInReach();
  void AttackNpcInReach();
  void PickUpToolInReach();
  void SitAtDeskInReach();
  void UseDoorInReach();
  void PullOrDropBody();
  void ShowerInReach();
  void HidePulledBody();
  void SleepInBed();
  void UseObjectInReach();
  void RestartContinuousAction();
  void UseConditionalObjectInReach();

  hv::Routine IdentifyAttackingAnimation(hv::Ref<Interactable> npc, AttackingDirection dir);
  hv::Routine PlayPairedScene(hv::Ref<Interactable> npc, AttackKind kind, AttackingDirection dir, bool knockOut);
  hv::Routine RooftopPushScene(hv::Ref<Interactable> npc);
  GoreManager* gore();
  // The end of every scene: the camera back on the root, the hands free, the player moving.
  void ReleasePlayerAfterScene();
  hv::RoutineHandle attackRoutine_;

  std::unique_ptr<hv::InputActionAsset> playerInput_;
  hv::InputAction* interactionAction_ = nullptr;
  std::vector<hv::Ref<hv::Component>> nearbyCollidersBuffer_ = std::vector<hv::Ref<hv::Component>>(kBufferSize);
  std::array<hv::Ref<hv::Component>, kHidingSpotBufferSize> hidingSpotBuffer_;
  int hidingSpotCount_ = 0;
  int bufferCount_ = 0;
  int searchesRun_ = 0;
  hv::Ref<hv::GameObject> m_closestInteractableTransform;
  std::vector<std::pair<int, InteractableChangeListener>> changeListeners_;
  int nextListener_ = 1;
  // The target the held input began on; a hold that began elsewhere never completes.
  hv::Ref<hv::GameObject> holdOwner_;
  bool holdOwned_ = false;
  hv::RoutineHandle throwWait_;
  hv::Ref<InteractableEntity> shower_;
};
