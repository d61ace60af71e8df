#pragma once
// The player character's controller: camera-relative walking, running and crouching through
// the capsule, gravity, turning toward whoever the player talks to or attacks, the animator's
// layers (shyness near the senpai, low sanity, selfie pose, hand raised on equip), sanity, the
// blood on the clothes, the props in the hands, the class-sitting and pick-up animations and
// the ragdoll of a knock-out. The model arrives later, from the player preparation; until then
// the controller has no animator and its animation steps do nothing.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/HumanoidBones.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "player/PlayerAnimatorLayers.h"
#include "player/PlayerRigLinks.h"

namespace hv {
class Animator;
class DecalProjector;
class Material;
class FreeLookCamera;
class GameObject;
class Image;
class Transform;
}  // namespace hv

class PlayerMovement;
class InteractionScript;
class DeskScript;
class GameServices;

class ThirdPersonCam : public hv::Component {
 public:
  enum class BloodSplatterlevel { Zero = 0, Low = 1, Medium = 2, High = 3 };
  enum class ClassSitAnimationType { ListeningLecture = 0, Sleeping = 1, LookingAtWindow = 2, ReadingBook = 3, WritingInNotebook = 4 };

  // Metres per second; the scene sets them.
  struct MovementSpeedValues {
    float walkSpeedThirdPerson = 1.5f;
    float runSpeedThirdPerson = 4.0f;
    float walkSpeedFirstPerson = 1.0f;
    float runSpeedFirstPerson = 2.5f;
  };

  // The scene's components the controller reads. Conversations, the pause menu, the phone and
  // the selfie look-at are reached through the engine's services.
  struct ScriptReferences {
    hv::Ref<InteractionScript> interactionScript;
    // The player's desk, whose window side picks the look of the window-gazing sit; none
    // without a desk.
    hv::Ref<DeskScript> playerDesk;
  };


  // ---- constants --------------------------------------------------------------------------
  static constexpr float kMoveDeadZone = 0.1f;
  static constexpr float kSenpaiNearDistance = 2.0f;
  static constexpr float kLoveSickAlphaDivisor = 5.0f;
  static constexpr float kInsanityThreshold = 60.0f;
  static constexpr int kSanityDecalBelow = 50;
  static constexpr float kMaxSanity = 100.0f;
  static constexpr float kTalkTurnRadiansPerSecond = 4.0f;
  static constexpr float kPreyTurnRadiansPerSecond = 10.0f;
  static constexpr float kEquipWeightFallPerSecond = 4.0f;
  static constexpr float kCrossFadeSeconds = 0.25f;
  static constexpr float kPickUpLowerThan = 0.2f;
  static constexpr float kPickUpSeconds = 2.0f;
  static constexpr float kGrabSeconds = 1.2f;
  static constexpr float kSelfieWeightStart = 0.8f;
  static constexpr float kSelfieBlendPerSecond = 2.0f;

  static inline const std::string kMoveBool = "MoveBool";
  static inline const std::string kRunBool = "Run";
  static inline const std::string kGrabTrigger = "GrabTrigger";
  static inline const std::string kPickUpTrigger = "PickUpTrigger";
  static inline const std::string kIdleState = "Idle";
  static inline const std::string kApprehendedState = "Apprehended";
  static inline const std::string kDirtinessProperty = "_Dirtiness";
  static inline const std::string kPhonePrefab = "Props/PhonePrefab";
  static inline const std::string kNotebookPrefab = "Props/NotebookHeldTwoHandsPrefab";
  static inline const std::string kBagPrefab = "Props/BagWorn";
  static inline const std::string headHierarchyName = hv::humanoid::kHeadPath;
  static inline const std::string spineHierarchyName = hv::humanoid::kSpinePath;

  // ---- scene data and state -----------------------------------------------------------------
  ScriptReferences scriptRefs;
  std::shared_ptr<PlayerMotor> controller;
  std::shared_ptr<PlayerOrbitCamera> cameraa;
  hv::Ref<hv::GameObject> cam;
  hv::Ref<hv::GameObject> animparent;
  std::vector<std::shared_ptr<hv::Material>> bloodSplatterableMats;
  hv::Ref<hv::Image> loveSickBackground;
  hv::Ref<hv::GameObject> senpaiTransform;
  bool characterReadyForAnimation = false;
  std::shared_ptr<PlayerAnimator> anim;
  hv::Ref<hv::GameObject> ragdoll;
  MovementSpeedValues movementSpeedValues;
  hv::Ref<hv::GameObject> headAccessory;
  hv::Ref<hv::GameObject> faceAccessory;
  float turnSmoothTime = 0.1f;
  float currentSpeed = 0;
  bool halted = false;
  bool isPickingUpItem = false;
  bool gravity = true;
  bool isMoving = false;
  bool isRunning = false;
  bool runButtonHeld = false;
  bool isCrouching = false;
  bool lookAtPrey = false;
  bool isLoveSick = false;
  bool isBloodOn = false;
  BloodSplatterlevel bloodSplatterlevel = BloodSplatterlevel::Zero;
  hv::Ref<hv::DecalProjector> sanityProjector;
  float turnSmoothVelocity = 0;
  hv::Ref<hv::GameObject> mcontrols;
  hv::Ref<hv::GameObject> mlook;
  hv::Ref<hv::GameObject> mrun;
  std::string crouchBoolKeyString = "Crouch";
  std::array<std::string, 6> classAnimations{"Class_Sleeping", "Class_Listening", "Class_LookingAtWindowToLeft",
                                             "Class_LookingAtWindowToRight", "Class_ReadingBook", "Class_WritingText"};
  std::string rightHandHierarchyName = hv::humanoid::kRightHandPath;
  std::string upperChestHierarchyName = hv::humanoid::kUpperChestPath;
  hv::Ref<hv::GameObject> phoneObject;
  hv::Ref<hv::GameObject> notebookObject;
  hv::Ref<hv::GameObject> bagObject;
  bool notebookInstantiated = false;
  bool bagInstantiated = false;
  bool usingPhone = false;
  bool usingNotebook = false;
  bool usingBag = false;

  ThirdPersonCam();
  ~ThirdPersonCam() override;

  static ThirdPersonCam* Singleton(hv::Engine& e);

  // The engine's components behind the links. Without a capsule set by the scene, the one on
  // the player object is taken when the controller wakes.
  void SetCharacterAnimator(hv::Animator* animator);
  void SetOrbitCamera(hv::FreeLookCamera* camera);

  // ---- sanity ---------------------------------------------------------------------------
  float Sanity() const { return m_sanity; }
  // Clamped to 0..100; the decal and the hub's read-outs follow.
  void SetSanity(float sanityLvl);
  void LowerSanity(float sanityToSubtract) { SetSanity(m_sanity - sanityToSubtract); }
  void RaiseSanity(float sanityToAdd) { SetSanity(m_sanity + sanityToAdd); }
  bool IsInsane() const { return m_sanity < kInsanityThreshold; }

  // ---- blood ------------------------------------------------------------------------------
  // The level is kept even while no blood material is known yet; the materials show it as
  // soon as they are assigned.
  void SetBloodSplatter(BloodSplatterlevel level);
  void AssignBloodSplatterMaterials(std::vector<std::shared_ptr<hv::Material>> mats);
  static std::optional<float> DirtinessFor(BloodSplatterlevel level);

  // ---- movement -------------------------------------------------------------------------
  void MutePlayer(bool state) { halted = state; gravity = !state; }
  void DisableCrouchIfCrouching();
  void RunTrigger() { isRunning = true; }
  void SetSpeed(float speedToSet);
  bool CanMove() const;

  // ---- animation ------------------------------------------------------------------------
  void PlayAnimation(const std::string& stateName);
  void PlayAnimationInstantly(const std::string& stateName);
  void SetTriggerInAnimator(const std::string& animTriggerID);
  void PlayAttackAnimation(const std::string& animID) { PlayAnimation(animID); }
  void SetAnimationWeight(int layerIndex, float weightValue);
  float EquipToolWeight() const { return m_equipToolWeight; }
  void SetEquipToolWeight(float w) { m_equipToolWeight = hv::clamp01(w); }
  float ShyLevel() const { return m_shyLevel; }
  void SetShyLevel(float s) { m_shyLevel = hv::clamp01(s); }
  float SelfieCameraModeWeight() const { return m_selfieCameraModeWeight; }
  void PlayPickUpAnimation(hv::Transform& item);
  void PlayPickUpAnimation(const hv::Vec3& itemPosition);
  void PlaySitAnimation(bool state);
  void PlayApprehendedAnimation();
  void OnSelfieCameraOpened(bool state);
  void SetLookAtIKBoolean(bool state);
  // True when the shyness and upper-body sanity layers may show this frame.
  bool SecondaryWeightsMayApply() const;
  PlayerAnimator* GetAnim() const { return anim.get(); }

  // ---- props ------------------------------------------------------------------------------
  void DrawPhone(bool state);
  void DrawNotebookInHands(bool state);
  void DrawBag(bool state);
  void HideAllObjectsInHand() { DrawPhone(false); DrawNotebookInHands(false); }
  // type 0 head, 1 face.
  void AddAccessoryToCharacterModel(int accessoryType, const std::string& objectToAdd);

  // ---- camera -----------------------------------------------------------------------------
  void ToggleThirdPersonCamera(bool state);
  void MoveMainCameraToNewLocalPosition(const hv::Vec3& pos, const hv::Quat& rot);
  void SetCameraLookAtPlayerBase();
  void SetCameraLookAtHead();
  void SetCameraLookAtSpine();

  // ---- the model --------------------------------------------------------------------------
  void KnockedOut();
  void YangireModeLoveBG();
  hv::Transform* CharacterHeadTransform();
  hv::Transform* CharacterSpineTransform();
  hv::GameObject* Model() const;

  // ---- input callbacks ----------------------------------------------------------------
  void OnCrouchPerformed();
  void OnScreenshotPerformed();

  PlayerMovement& playerInput() const { return *playerInput_; }

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onDestroy() override;

 private:
  InteractionScript* hands() const;
  GameServices& game() const;
  // The animator's crouch and the scene's crouch cover follow `isCrouching`.
  void crouchChanged();
  void faceTowards(const hv::Vec3& target, float maxRadiansThisFrame);
  void updateRunSpeed();
  void applyGravity(float dt);
  void thirdPersonMovement(float dt);
  void cameraModeMovement(float dt);
  // Move, or the on-screen stick of phones when it leans further.
  hv::Vec2 readMove() const;
  float targetYawFor(hv::Vec2 input) const;
  void updateSanityLayers();
  void updateEquipTool(float dt);
  void updateSenpaiCheck(float dt);
  void applyBloodToMaterials();
  hv::GameObject* showProp(hv::Ref<hv::GameObject>& prop, const std::string& templatePath, const std::string& bonePath,
                           bool state, bool& inUse);
  hv::Transform* modelBone(const std::string& path) const;
  void enableRagdoll(hv::GameObject& model);
  hv::Routine pickUpAnimPlayer(hv::Vec3 itemPosition);
  hv::Routine selfieWeightBlend();

  std::unique_ptr<PlayerMovement> playerInput_;
  float m_equipToolWeight = 0;
  float m_shyLevel = 0;
  float m_sanity = 100.0f;
  float m_selfieCameraModeWeight = 0;
  hv::Ref<hv::GameObject> m_headTransform;
  hv::Ref<hv::GameObject> m_spineTransform;
  hv::RoutineHandle selfieRoutine_;
  int crouchSubscription_ = 0;
  int screenshotSubscription_ = 0;
};
