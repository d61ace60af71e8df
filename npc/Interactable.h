#pragma once
// The component on every student and teacher. It owns the NPC's live state as named flags (other
// components read and write them directly), the schedule entry in force, the relationship to the
// player and the reputation this NPC has cost the player. Each frame it snaps a seated student to
// its desk, follows the player or a target, sets the walking or running speed, drives the
// animator and turns towards a target.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/InteractableEntity.h"
#include "player/ToolScript.h"
#include "npc/NPCScript.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "ui/HeardSound.h"
#include "platform/physics/Layers.h"

class GameScript;
class InGameTime;
namespace hv {
class Text;
}
class NpcNavigation;
class TipScript;
class InteractionScript;
class NpcAnimator;
class PlaceToSit;
class CorpsePropertiesScript;
class NPCColliderScript;
class LooseFence;
class BentoScript;
class Bag;
namespace hv {
class AudioClip;
class AudioSource;
class GameObject;
class Material;
class Transform;
}

class Interactable : public InteractableEntity {
 public:
  enum class Relationship { Neutral = 0, Positive = 1, Negative = 2 };
  enum class Emotion { Neutral = 0, Shocked = 1, Happy = 2 };
  enum class ClassSitAnimationType { ListeningLecture = 0, Sleeping = 1, LookingAtWindow = 2, ReadingBook = 3, WritingInNotebook = 4 };
  enum class KnockOutMotive { Arrest = 0, TrespassApprehend = 1, Apprehend = 2 };
  enum class RunToTeacherMotive { InformPlayerCommittedCrime = 0, InformPlayerTrespass = 1 };

  // Distances and speeds of the frame rules.
  static constexpr float kDeskSnapDistance = 1.1f;
  static constexpr float kDeskSeatDrop = 0.5f;
  static constexpr float kFollowRunDistance = 2.0f;
  static constexpr float kFollowStopDistance = 0.4f;
  static constexpr float kFollowSideOffset = 1.0f;
  static constexpr float kMoveSpeedThreshold = 0.4f;
  static constexpr float kRunSpeedThreshold = 2.5f;
  static constexpr float kRunSpeed = 4.0f;
  static constexpr float kWalkSpeed = 1.5f;
  static constexpr float kTurnRate = 10.0f;  // radians per second
  static constexpr int kDestinationRefreshFrames = 5;
  static constexpr float kCloseToTargetSqr = 1.5f;
  static constexpr float kCrossFadeTime = 0.4f;

  // ---- read by every frame's update ---------------------------------------------------------
  // Kept together at the front, next to the component's own flags: the frame loop asks for the
  // first lines of a component ahead of its update, and with these spread over ten lines of
  // this large object a school full of NPCs spent most of the update waiting on memory.
  bool isDisabled = false;
  bool isDead = false;
  bool isSitting = false;
  bool isRunning = false;
  bool isRunningToATarget = false;
  bool isFollowingPlayer = false;
  bool isFollowingPlayerToPerformAction = false;
  bool isTalkingWithPlayer = false;
  bool isSpooked = false;
  bool isDistracted = false;
  bool isRunningToInvestigate = false;
  bool isInvolvedInSecondaryAction = false;
  // The entry the clock says is in force: one of npc->schedules, or none.
  const Schedule* activePath = nullptr;
  NpcNavigation* thisAI = nullptr;
  // With the flags above, all the schedule's waits read of this object every frame, in the
  // same line as the start of the update's reads.
  hv::Ref<InGameTime> gameTime;
  NpcAnimator* anim = nullptr;
  hv::Vec3 npos{};
  hv::Vec3 nrot{};

 private:
  struct PartsSeen {
    const NpcAnimator* anim = nullptr;
    const NpcNavigation* agent = nullptr;
    std::uint64_t destroyed = ~std::uint64_t{0};
  } partsSeen_;

 public:
  // A place turned to when there is no object to turn to (where a noise came from).
  std::optional<hv::Vec3> turnToPoint;
  hv::Ref<hv::GameObject> shape;
  hv::Ref<hv::GameObject> followTarget;
  hv::Ref<hv::GameObject> targetTeacher;
  hv::Ref<hv::GameObject> turnToTarget;

  // ---- handed over by the hub -----------------------------------------------------------
  hv::Ref<hv::GameObject> player;
  hv::Ref<GameScript> GameCore;
  hv::Ref<hv::GameObject> cam;
  hv::Ref<hv::GameObject> goHomeNpcGO;
  hv::Ref<hv::GameObject> detectionArrowParent;
  std::string detectionArrowPrefab;
  hv::Ref<TipScript> tipScript;
  hv::Ref<InteractionScript> interactionScript;
  hv::Ref<hv::GameObject> animatedModel;
  hv::Ref<hv::GameObject> ragdollModel;
  // The corpse record on the ragdoll.
  hv::Ref<CorpsePropertiesScript> corpsePropertiesScript;
  std::vector<hv::Ref<Interactable>> teachers;
  std::vector<hv::Ref<hv::GameObject>> publicSeats;
  std::string stringTable = "NPCSpeech";
  hv::Ref<hv::Text> passiveText;
  hv::Ref<hv::AudioSource> soundSource;
  std::shared_ptr<hv::AudioClip> gaspMale, gaspFemale, screamMale, screamFemale;
  std::shared_ptr<const NPCScript> npc;
  Relationship relationship = Relationship::Neutral;
  bool isATeacher = false;
  bool isSenpai = false;
  bool isAControlledPuppet = false;
  bool disablePathfinding = false;

  // ---- found by the NPC itself ------------------------------------------------------------
  hv::Ref<hv::Component> schoolDeskScript;
  hv::Ref<hv::GameObject> schoolDesk;

  // ---- schedule state ------------------------------------------------------------------------
  std::optional<Schedule> currentPath;
  bool isStopped = false;
  bool isAtThePlace = false;
  hv::Ref<Interactable> npcFollowedByThisNpc;
  hv::Ref<Interactable> classmateInteractionNPC;
  hv::Ref<hv::GameObject> targetSitPlace;
  // The place of a public seat this NPC holds for its entry (its object is targetSitPlace).
  hv::Ref<PlaceToSit> placeTaken;
  bool isGoingHome = false;
  bool isSmoking = false;
  bool isStalking = false;
  bool doesSeeTarget = false;

  // ---- errands -----------------------------------------------------------------------------
  bool isContributingInCutscene = false;
  bool isOnWayToEliminateTarget = false;
  // The ring over the NPC's head while it follows the player; destroyed when following stops.
  hv::Ref<hv::GameObject> followCircle;
  hv::Vec3 looseFenceLocation{27.128f, 9.966f, 77.655f};
  hv::Ref<LooseFence> looseFenceRef;

  // ---- perception and reactions ------------------------------------------------------------
  bool disableVision = false;
  bool isAlarmed = false;
  bool isShocked = false;
  // Standing over a finding after reporting or inspecting it; the day's end sends the guard home.
  bool isGuardingFinding = false;
  bool hasSeenACorpse = false;
  bool isRunningToTeacherToReportCrime = false;
  bool hasSeenPlayerCommittingAMurder = false;
  bool isSuspiciousOfPlayer = false;
  bool fleeingSchoolSpooked = false;
  bool finalReactOnTrespasser = false;
  // The sight volume (built on the first frame) and its look in the developer view.
  std::shared_ptr<hv::Material> mat;
  hv::Ref<NPCColliderScript> sightCollider;

  // ---- terminal state -----------------------------------------------------------------------
  bool isBeingKilled = false;

  // ---- props (InteractableProps.cpp) --------------------------------------------------------
  static inline const std::string kPhoneTemplate = "Props/PhonePrefab";
  static inline const std::string kNotebookTemplate = "Props/NotebookHeldTwoHandsPrefab";
  static inline const std::string kCigarTemplate = "Props/Cigarette";
  static inline const std::string kBentoTemplate = "Props/Bento";
  static inline const std::string kBentoSticksTemplate = "Props/BentoSticks";
  static inline const std::string kWornBagTemplate = "Props/BagWorn";
  static inline const std::string kClassroomBagTemplate = "Props/VelisseBagInClass";
  // A lunch box is put down on the NPC's seat only when the seat is this close.
  static constexpr float kBentoSeatReach = 2.5f;
  // The in-class bag stands on the floor beside the desk's seat, on its right.
  static inline const hv::Vec3 kClassroomBagBesideDesk{0.42f, -0.45f, 0.05f};
  hv::Ref<hv::GameObject> phoneGameObject;
  hv::Ref<hv::GameObject> notebookGameObject;
  hv::Ref<hv::GameObject> cigarGameObject;
  hv::Ref<hv::GameObject> bentoGameObject;
  hv::Ref<hv::GameObject> bentoSticksGameObject;
  hv::Ref<hv::GameObject> schoolBagGameObject;
  hv::Ref<BentoScript> bentoScript;
  // The bag standing by the desk while the worn one is off.
  hv::Ref<hv::GameObject> classroomBagGameObject;
  // The in-class bag's plantable side, when its template carries one.
  hv::Ref<Bag> bagComponent;
  bool usingPhone = false;
  bool usingBento = false;
  bool usingNotebook = false;
  bool wearingBag = false;
  bool usingCigar = false;
  bool bentoHeld = false;
  bool bagHeld = false;
  bool bentoInstantiated = false;
  bool notebookInstantiated = false;
  bool cigarInstantiated = false;
  bool schoolbagInstantiated = false;
  bool classroomBagComponentFound = false;
  static constexpr int kClassAnimationChoices = 5;
  static inline const std::string kEatingBentoState = "EatingBento";
  static inline const std::string kSitPhoneState = "SitCrossLegPhone";

  int reputationToSubtract = 0;
  hv::Ref<hv::GameObject> questionMarkEffect;

  // ---- speech keys, one picked at random per reaction ---------------------------------------
  std::vector<std::string> responsibleSeeingAKnifeReactions{"ResponsibleSeeingAKnife2", "ResponsibleSeeingAKnife"};
  std::vector<std::string> responsibleSeeingPlayerNearCorpse{"ResponsibleSeeingAKnife", "ResponsibleWitnessingMurder"};
  std::vector<std::string> responsibleSeeingPlayerBloody{"ResponsibleSeeingAKnife"};
  std::vector<std::string> responsibleSeeingPlayerSteal{"ResponsibleSeeingAKnife"};
  std::vector<std::string> responsibleAfterFindingACorpseReactions{"ResponsibleAfterFindingACorpse", "ResponsibleAfterFindingACorpse2"};
  std::vector<std::string> seeingBlood{"SeeingBloodyPlayer", "OnBloodSeen"};
  std::vector<std::string> seeingBloodyPlayer{"SeeingBloodyPlayer", "SeeingBloodyPlayer1"};
  std::vector<std::string> seeingArmedBloodyPlayer{"SeeingArmedBloodyPlayer", "SeeingArmedBloodyPlayer2", "SeeingArmedBloodyPlayer3"};
  std::vector<std::string> seeingArmedBloodyPlayerNearACorpse{"WitnessingMurder1", "WitnessingMurder2", "SeeingArmedBloodyPlayer2",
                                                              "SeeingArmedBloodyPlayer3"};
  std::vector<std::string> findingACorpseReactions{"WitnessingMurder2", "FindingACorpse", "SeeingACorpse"};
  std::vector<std::string> cowardAfterFindingACorpseReactions{"CowardFindingACorpse", "CowardFindingACorpse2"};
  std::vector<std::string> snitchAfterFindingACorpseReactions{"SnitchFindingACorpse1", "SnitchFindingACorpse"};
  std::vector<std::string> witnessingAMurderReactions{"WitnessingMurder1", "WitnessingMurder2"};
  std::vector<std::string> seeingAKnifeReactions{"SeeingAWeaponInHands", "SeeingAWeaponInHands2"};
  std::vector<std::string> seeingPlayerLaugh{"SeeingPlayerLaugh1", "SeeingPlayerLaugh2", "SeeingPlayerLaugh3"};
  std::vector<std::string> hearingALaugh{"HeardALaugh1", "HeardALaugh2", "HeardALaugh3"};
  std::vector<std::string> hearingAScream{"HeardALaugh1"};
  std::vector<std::string> seeingPlayerThrowItems{"SeeingPlayerLaugh2", "SeeingPlayerLaugh3", "HeardALaugh1"};
  std::vector<std::string> seeingPlayerTrespass{"HeardALaugh1", "Trespassing1", "Trespassing2"};
  std::vector<std::string> classAnimations{"Class_Sleeping",    "Class_Listening",   "Class_LookingAtWindowToLeft",
                                           "Class_LookingAtWindowToRight", "Class_ReadingBook", "Class_WritingText"};
  std::string idleAnimState = "Idle";
  std::string inspectCorpseAnimState = "InspectingCorpse";
  std::string guardBodyAnimState = "GuardingLookingAround";
  std::string inspectSuspiciousThingAnimState = "InspectingSuspiciousThing";
  std::string apprehendingAnimState = "ApprehendingPlayer";
  std::string rightHandHierarchyName = hv::humanoid::kRightHandPath;
  std::string leftHandHierarchyName = hv::humanoid::kLeftHandPath;
  std::string upperChestHierarchyName = hv::humanoid::kUpperChestPath;
  hv::Vec3 bentoPosInHands{0.085f, -0.109f, -0.028f};
  hv::Quat bentoRotationInHands{0.1294f, -0.017f, 0.1294f, 0.983f};
  std::vector<std::string> onWeirdPlayerBehaviourSeenASNames{"Confused", "Confused2"};
  std::vector<std::string> onStrangeSoundHeardASNames{"Confused3", "Confused4"};
  std::string eyesPositionTransformName = "EyesPositionTransform";

  // ---- operations --------------------------------------------------------------------------
  void start() override;
  void update() override;

  void AIStop(bool state);
  // Halts an enabled agent where it stands, without waking a disabled one (a victim frozen
  // for a kill scene keeps its agent off); the NPC counts as stopped either way.
  void StopAgentWhereItStands();
  void StopMoving();
  void ResetNPC();
  void DisableNPC();
  void GoBackToUsualRoutine();
  void ReactionEnd();
  bool IsNPCInterruptedAnyWayPossible() const;
  bool CheckIfActivePathEquals(Schedule::TypeOfEvent giventypeOfEvent) const;
  bool IsNPCCloseToTargetPosition(const hv::Vec3& targetPos) const;
  void SetRelationship(int state);
  std::optional<NpcView> npcView() const override;
  void GetDesk(hv::Component* deskScript, hv::GameObject* desk);
  Interactable* FindClassmate(const std::string& npcName);
  // One of the strings, uniformly; none for an empty list.
  std::optional<std::string> GetRandomString(const std::vector<std::string>& vs);
  void SitState(bool state);
  // Props shown (true) or hidden (false); each is made the first time it is shown, on its bone.
  void DrawPhone(bool state);
  void DrawNotebookInHands(bool state);
  void DrawCigarInHands(bool state);
  void DrawBento(bool state, bool inHands);
  void DrawSchoolBag(bool state);
  void RefreshBagVisibilityState(bool wearsBag);
  // The lunch box in the right hand (a spoiled one poisons the NPC), or down on its seat.
  void SetBentoParenting(bool inHands);
  void PlayRandomAnimationOnClassAttendance();
  // The class animation of a pick of 0 to 4 (ClassSitAnimationType); none for a window look
  // without a desk.
  std::optional<std::string> ClassAnimationFor(int pick) const;
  void PlayAnimationImmediately(const std::string& animName);
  // The developer view of the sight volume, on or off (NPCColliderScript.cpp).
  void ToggleVisionMeshRenderer();
  // The senpai's arrow turns red once its sight has made it (NPCColliderScript.cpp).
  hv::Routine SetSenpaiDetectionArrow();

  // ---- endings (InteractableEndings.cpp) --------------------------------------------------
  // Layers and tags a body goes through, and the times of the two slow endings.
  static constexpr int kBurningLayer = hv::Layers::kPlayer;
  static constexpr int kRagdollLayer = hv::Layers::kRagdoll;
  static constexpr int kDraggableHipsLayer = hv::Layers::kCorpse;
  static inline const std::string kFireTemplate = "Props/Fire";
  static inline const std::string kDeathFromCurseState = "DeathFromCurse";
  static constexpr float kDoorSearchRadius = 1.0f;
  static constexpr double kBurnSeconds = 7.0;
  static constexpr double kPoisonStaggerWait = 3.0;
  static constexpr float kPoisonStaggerDistance = 2.0f;
  static constexpr double kPoisonSoundWait = 3.0;
  static constexpr float kPoisonSoundRadius = 10.0f;
  static constexpr double kPoisonCollapseWait = 2.0;
  static constexpr int kBurnedAchievement = 22;
  static constexpr int kPoisonedAchievement = 23;

  // Each turns the live NPC into a body at once and destroys the NPC object. Only the first
  // ending of an NPC counts: a second one, even in the same frame, does nothing.
  void Die();
  void Poisoned();
  void BurnDown();
  void Incapacitate();
  void Apprehended();
  // Poured gasoline: a smoker catches fire, anyone else reacts as a witness.
  void OnGettingPouredWithGasoline();
  // A spoiled lunch box taken in hand.
  void OnGettingPoisoned();
  // The gender's scream or gasp on the NPC's own source.
  void Scream();
  void Gasp();
  // Whether an ending has already turned this NPC into a body.
  bool hasEnded() const { return hasEnded_; }

  // The ragdoll hand-over: the destination (and each child, by index) takes the source's
  // world pose, its bodies the velocity; it stops at the first child the destination lacks.
  static void EnableRagdoll(hv::Transform& source, hv::Transform& destination, const hv::Vec3& velocity);
  // The ragdoll's hips become a body the player can pull (when `draggable`); its skinned
  // meshes keep updating off screen in any case.
  void ApplyPropertiesToTheRagdoll(bool draggable);
  hv::Routine BurnDownProcess();
  hv::Routine PoisonProcess();

  bool scheduleRunnerStarted() const { return scheduleRunnerStarted_; }

  // ---- hearing (InteractableHearing.cpp) --------------------------------------------------
  // Scaled seconds of the reactions to a noise.
  static constexpr double kSpeechSeconds = 3.0;
  static constexpr double kUnlookedWait = 3.0;
  static constexpr double kLookBeforeRun = 1.5;
  static constexpr double kLookBeforeWalk = 4.0;
  static constexpr double kWatchPlayerSeconds = 2.0;
  static constexpr double kWalkSetOffWait = 1.0;
  static constexpr double kAfterWalkWait = 2.5;
  static constexpr double kAlarmShockSeconds = 2.0;
  static constexpr int kLaughSeenReputation = 10;
  static constexpr int kThrowSeenReputation = 10;
  static constexpr int kMetalDetectorReputation = 25;
  static inline const char* kShockState = "Corpse, OnBeingAttackedFromFront";

  // Reacts by the kind and by whether the origin is in a clear line from the eyes; false when
  // the noise leaves the NPC as it was.
  bool OnSoundHeard(const hv::Vec3& origin, HeardSound kind);
  hv::Routine SoundHeard(bool lookAtPlayer, bool checkSenpaiDanger, bool speedLinesOutput, bool textOutput, bool alertOutput,
                         bool checkSound, bool runToInvestigate, hv::Vec3 soundOrigin, std::vector<std::string> reactionString,
                         HeardSound alertOutputType);
  hv::Routine LookTowardsSoundOriginActIfSeesPlayer(hv::Vec3 origin, bool run);
  hv::Routine CheckSound(hv::Vec3 pos, bool run);
  void OnAlertedBySurroundingNPC(Interactable& alarming);
  hv::Routine OnAlertedBySurroundingNPCIE(hv::Ref<Interactable> alarming);
  void LowerPlayerReputation(int amount);
  void PlayConfusedAnimation();
  void PlayConfusedStrangeSoundHeardAnimation();
  void ResetNPCAnimations();
  // The question mark over a puzzled NPC, the speech line over its head and the senpai's hook.
  void ShowQuestionMarkEffect();
  void DestroyQuestionMark();
  void SetSecondaryText(const std::vector<std::string>& keys, double seconds);
  void IfIsSenpaiThenReact();

  // ---- witness reactions (InteractableReactions.cpp) ---------------------------------------
  // Each returns a fresh routine for the caller to start on this NPC, so it stops with the NPC's
  // other routines and never with whoever asked for it. Started on an NPC that is dead, being
  // killed or already shocked, it does nothing.
  static constexpr double kShockSeconds = 2.0;
  static constexpr double kFindingShockSeconds = 4.0;
  static constexpr double kResponsibleFindingShockSeconds = 1.0;
  static constexpr double kResponsibleSpeechSeconds = 2.0;
  static constexpr double kStealingSpeechSeconds = 2.0;
  static constexpr double kAfterFindingSpeechSeconds = 3.0;
  static constexpr int kCrimeReputation = 20;
  static constexpr int kMildReputation = 10;
  static constexpr int kStealingReputation = 20;
  static constexpr int kStalkerAchievement = 14;
  static inline const char* kStealingSpeechKey = "OnStealingNotice";

  hv::Routine OnCrimeWitness();
  hv::Routine OnPlayerArmedNearACorpse();
  hv::Routine WitnessedACrime(const std::vector<std::string>& speech);
  hv::Routine OnPlayerSeenBloodyAndArmed();
  hv::Routine OnPlayerArmed();
  hv::Routine OnPlayerSeenBloody();
  hv::Routine OnPlayerBehavingStrange();
  hv::Routine OnStealingWitness();
  // `hit` is the body or the pool seen; where it lay is kept, for when it is gone by the time
  // the NPC acts on it.
  hv::Routine OnCorpseNotice(hv::Transform& hit);
  hv::Routine OnBloodSeen(hv::Transform& hit);
  // The personality step after a shock; `finding` is where the body or blood was, if any.
  void React(std::optional<hv::Vec3> finding);
  void IfIsStalkerThenGiveAchievement();
  std::string ReturnLocalizedString(const std::string& key);
  bool CanStartReaction() const { return !isDead && !isBeingKilled && !isShocked; }

  // ---- reporting, confronting, apprehending (InteractableReporting.cpp) ---------------------
  static constexpr float kReachTeacherDistance = 1.5f;
  static constexpr float kReachFindingDistance = 1.5f;
  static constexpr float kReachDeskDistance = 1.5f;
  static constexpr float kKnockOutDistance = 2.0f;
  static constexpr double kLeadGreetingSeconds = 3.0;
  static constexpr double kKnockOutRealSeconds = 2.0;
  static constexpr double kApprehendRealSeconds = 2.0;
  static constexpr double kInspectSetOffSeconds = 1.0;
  static constexpr double kInspectSeconds = 9.2;

  hv::Routine RunToTeacher(RunToTeacherMotive motive);
  hv::Routine RunToTeacherInformTeacherOfFindings(hv::Vec3 posOfFinding);
  void RunHome();
  hv::Routine FollowPlayerToKnockOut(KnockOutMotive motive);
  void ApprehendPlayer();
  hv::Routine ApprehendPlayerIE();
  // Walks to the object (or, once it is gone, to where it was last seen), inspects it and
  // calls the police.
  hv::Routine InspectSuspiciousObject(hv::Ref<hv::GameObject> object, hv::Vec3 lastKnown, bool inspectingBody);
  // A teacher of the list still in the world and alive, at random; none when there is none.
  Interactable* PickTeacher();
  hv::Routine FollowNPCToKnockOut(hv::Ref<Interactable> npcToKnockOut);
  // The escort after the player reported a crime in conversation.
  hv::Routine FollowPlayerToInvestigate(float timeToFollow);

  // ---- kill scenes ----------------------------------------------------------------------------
  // The puppet goes after the target with its held tool; the katana rampage hunts female
  // students. Both end in the killer's death from the curse.
  void EliminateTarget(Interactable& target);
  void DrawKatanaAndAttack();
  static constexpr float kKillSceneReach = 2.0f;
  // A hunter steers to its target's current place only every this many frames, so a victim on
  // the run is caught up with in steps.
  static constexpr int kHuntRefreshFrames = 50;
  static constexpr float kKillerInFrontOfVictim = 0.85f;
  static constexpr double kStabOutcomeSeconds = 2.137;
  static constexpr double kKatanaOutcomeSeconds = 1.68;
  static constexpr double kAfterAttackSeconds = 0.5;
  static constexpr double kCurseSeconds = 3.0;
  static constexpr float kDroppedToolLift = 0.05f;
  static constexpr int kRampageAttempts = 10;
  static constexpr float kBloodyToolDirtiness = 0.5f;
  static constexpr int kPuppetEliminatedAchievement = 20;
  static inline const std::string kStabFromFrontState = "StabFromFront";
  static inline const std::string kAttackKatanaState = "AttackKatana";
  static inline const std::string kStabbedFromFrontState = "Death_StabbedFromTheFront";
  static inline const std::string kKatanaFromFrontState = "Death_KatanaFromFront";
  static inline const std::string kUntaggedTag = "Untagged";
  // The weapon the killer carries and its model in the killer's right hand; the model's own
  // material instances turn bloody, never the player's shared hand model of that kind.
  ToolRef heldTool;
  hv::Ref<hv::GameObject> heldToolModel;
  // Students killed by this NPC's rampage so far.
  int rampageVictims = 0;
  hv::Routine EliminateTargetProcess(hv::Ref<Interactable> target);
  hv::Routine KatanaRampage();
  hv::Routine DefaultAttackScene(ToolScript::EquipSoundType equipSoundType, hv::Ref<Interactable> npcApi);
  hv::Routine TargetEliminationScene(hv::Ref<Interactable> npcApi);
  // The hunter's end: the curse's fall, then the bloody weapon on the floor and the death.
  hv::Routine DeathFromCurse(bool puppet);
  // Whatever ends a hunter leaves its weapon lying, bloody, as evidence; true when one was left.
  bool DropHeldToolBloody();
  void StopFollowingPlayer();
  hv::Routine OnTrespassingWitness();
  hv::Routine StalkTrespassingTargetProcess();

  static constexpr int kTrespassReputation = 10;
  static constexpr int kTrespassWarningReputation = 20;
  static constexpr int kEscortTimedOutReputation = 30;
  static constexpr int kEscortFoundReputation = 10;
  static constexpr int kStalkCount = 20;
  static constexpr int kStalkFirstWarning = 14;
  static constexpr int kStalkSecondWarning = 6;
  static constexpr float kStalkSeeDistance = 1.5f;
  static constexpr float kStalkRayRaise = 1.0f;
  static constexpr double kStalkStepSeconds = 1.0;
  static constexpr double kTrespassBlindSeconds = 10.0;
  static constexpr double kTrespassSpeechSeconds = 2.0;

  // ---- the loose-fence errand (InteractableFence.cpp) ---------------------------------------
  static constexpr double kFenceSetOffWait = 2.0;
  static constexpr double kFenceGivesWayWait = 0.6;
  static constexpr double kFenceFallWait = 0.65;
  static constexpr float kFenceArrivalSqr = 1.5f;
  // How far the fall carries the NPC out past the panel, beyond the roof's edge.
  static constexpr float kFenceFallOut = 1.2f;
  static inline const std::string kLeanOnFenceState = "LeanOnFence";
  static inline const std::string kFallFromFenceState = "Death_FallFromFence";
  // Leaves following the player to lean on the fence, and falls with it.
  void GoLeanOnFence(LooseFence& looseFence);
  void StopGoingToLeanOnFence();
  hv::Routine GoLeanOnFenceIE();
  // ---- stalking (InteractableStalking.cpp) -------------------------------------------------
  static constexpr float kStalkPlayerDistance = 5.0f;
  static constexpr float kStalkStudentDistance = 8.0f;
  static constexpr double kStalkLookSeconds = 3.0;
  static inline const std::string kStalkingCharacterState = "StalkingCharacter";
  // Keep the player, or the entry's other student, in view from close by; each ends at its next
  // look once `isStalking` is cleared.
  hv::Routine StalkProcess();
  hv::Routine StalkStudentProcess();

  // ---- errands (InteractableErrands.cpp) ----------------------------------------------------
  static constexpr float kSecondaryPlaceReach = 1.0f;
  static constexpr double kSecondaryWalkSeconds = 5.0;
  static inline const std::string kUsingPhoneStandingState = "UsingPhoneStanding";
  static inline const std::string kSmokeState = "Smoke";
  // Busy with a secondary action from now on, at the place (the tennis-table appointment).
  void GoToTennisTables(hv::Vec3 place);
  hv::Routine GoToPlaceSecondaryActionIE(hv::Vec3 place);
  void StandStillUsePhone();
  hv::Routine StandStillUsePhoneIE();

  // ---- the conversation side (InteractableTalk.cpp) ------------------------------------------
  static constexpr double kTurnToTargetSeconds = 3.0;
  // With an animator, a cross-fade to the state.
  void PlayAnimation(const std::string& animName);
  // The head looks at the target; none releases it.
  void EyeControl(hv::Transform* target);
  // The NPC's side of a conversation: turned to the player and stopped (true), or let go.
  void TalkToPlayer(bool state);
  // A turn towards the point or the object for up to 3 s, ended at once by an alarm.
  hv::Routine TurnToTarget(hv::Vec3 point);
  hv::Routine TurnToTarget(hv::Ref<hv::GameObject> target);
  // A line of speech on the scene's shared label, emptied after the scaled seconds.
  void UpdatePassiveText(const std::string& textToShow, double timeToShow);
  // Following the player after Come with me, for the conversation component to start as its own
  // routine; the ring over the head goes with the follow, the time-out included.
  hv::Routine ComeWithPlayer(float timeToFollow);

  // ---- schedule runner (InteractableSchedule.cpp) -------------------------------------------
  // Arrival distances of the activities.
  static constexpr float kPlaceArrival = 1.0f;
  static constexpr float kHeartBrokenArrival = 1.5f;
  static constexpr float kSeatArrival = 1.8f;
  static constexpr float kExitArrival = 1.8f;
  // Real-time pauses of a route: before looking for arrival, and at each waypoint.
  static constexpr double kRouteSetOffWait = 1.0;
  static constexpr double kRouteWaypointWait = 2.0;
  // Before looking for arrival at a classmate's meeting place, in scaled seconds.
  static constexpr double kMeetingSetOffWait = 1.0;

  // What the tracker and the runner are at, read by tests and overlays.
  struct ScheduleProgress {
    int entry = -1;  // index into npc->schedules; -1 before the first
    int start = 0, end = 0;
    Schedule::TypeOfEvent kind = Schedule::TypeOfEvent::MultipleDestinations;
    bool alternative = false;      // the definition's alternative entry is run in its place
    std::vector<Destinations> route;
    int destination = -1;          // the waypoint walked to (MultipleDestinations)
    bool inActivity = false;       // between applying the props and the window closing
    bool finished = false;
  };
  const ScheduleProgress& runnerProgress() const { return runner_; }
  const ScheduleProgress& trackerProgress() const { return tracker_; }

  // The entry tracker and the runner; both start on creation.
  hv::Routine SetPaths();
  hv::Routine GetPaths();
  void RefreshSpecificPropertiesOnScheduleChanged(const Schedule& s);
  // Sits on the seat: on its place's sitting point when it is a place, else on its origin.
  void NPCSit(hv::GameObject* seat);
  // Gives the public seat's place back, if one is held.
  void LeaveSeat();

 private:
  void FollowPlayerStep();
  void FollowTargetStep();

  // Clock tests of the runner's window.
  int worldTimeNow() const;
  bool inWindow(int start, int end) const;        // [start, end]
  bool inWindowMinus(int start, int end) const;   // [start, end - 1]
  bool windowPassed(int end) const;
  bool isEngaged() const { return isTalkingWithPlayer || isFollowingPlayer; }
  bool isDisturbedNow() const { return isSpooked || isDistracted || isInvolvedInSecondaryAction; }
  bool isBusyNow() const { return isEngaged() || isDisturbedNow(); }
  bool entryHasChanged() const;
  bool isOnDeadList(const std::string& name) const;
  bool arrivedAt(const hv::Vec3& place, float distance) const;
  // The place of the public seat this NPC may take: the one it holds, else the free place for
  // NPCs nearest to it; none when every place is held by others.
  PlaceToSit* FreePlaceOn(hv::GameObject& seat) const;
  // The activities, one routine per kind; each returns when the window no longer holds.
  hv::Routine RunMultipleDestinations();
  hv::Routine RunStayAtOneLocation(bool heartBroken);
  hv::Routine RunClassTime();
  hv::Routine RunClassmateInteraction(bool stalking);
  hv::Routine RunFollowStudent();
  hv::Routine RunSitAtPublicSeat();
  hv::Routine RunGoHome();
  hv::Routine RunStalking();
  // Whether the target's position is in a clear line within `distance` of the stalker.
  bool StalkTargetInView(const hv::Vec3& target, float distance) const;
  hv::Routine WaitOutWindow();
  ScheduleProgress runner_;
  ScheduleProgress tracker_;
  // Drops `anim` and `thisAI` once the components behind them are gone (a model swapped out).
  void ForgetDestroyedParts();
  hv::Transform* ModelBone(const std::string& path) const;
  // A right-hand prop on or off; true when its flag changed.
  bool ShowHandProp(hv::Ref<hv::GameObject>& prop, const std::string& templatePath, bool state, bool& flag);
  // The in-class bag just made takes this NPC as its owner; false when it carries no bag.
  bool OnClassroomBagMade(hv::GameObject& bag);
  hv::Ref<hv::Component> animOwner_;
  hv::Ref<hv::Component> agentOwner_;
  // What ForgetDestroyedParts last found alive: these two parts, with this many components
  // destroyed in the engine so far.
  bool scheduleRunnerStarted_ = false;
  // The walk to a noise ended at the spot, or where no path led on.
  bool investigationWalkEnded_ = false;
  void TurnTowardsPlayerOr(bool player, const hv::Vec3& origin);
  void ClearTurn();
  hv::Routine HideTextAfter(double seconds, std::string shown);
  // Reactions: the speech kept on until the shock ends, and the shared shapes of the family.
  std::string ShowSpeech(const std::vector<std::string>& keys);
  void ClearSpeech(const std::string& shown);
  void StandUpAndResume();
  void StartArrestChase(int reputation, const std::vector<std::string>& speech);
  void StartTrespassApprehension();
  hv::Routine CrimeShock(int reputation, std::vector<std::string> speech);
  hv::Routine MildShock(int reputation, std::vector<std::string> speech, bool stealing);
  hv::Routine FindingShock(hv::Ref<hv::GameObject> hit, hv::Vec3 where, bool blood);
  hv::Transform* Eyes();
  hv::GameObject* PlayerObject() const;
  InteractionScript* PlayerHands() const;
  bool GameIsOver() const;
  // False when an ending already ran; otherwise marks this NPC as ended.
  bool BeginEnding();
  bool hasEnded_ = false;
};
