#pragma once
// The police investigation shown as a short staged play on the set far off the school grounds:
// three policemen, the props the evidence calls for, the player and the witnesses are placed for
// each step under a fade, the step's text is written, and a press of the pointer, the submit or
// interaction key or the gamepad's south button goes on. After the last step an end clip plays
// and the investigation ends in the arrest or the evening at home.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "crime/InvestigationSteps.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerHandlers.h"

namespace hv {
class Animator;
class Camera;
class ClipPlayer;
class GameObject;
class InputAction;
class InputActionAsset;
class Text;
}  // namespace hv
class GameScript;
class ThirdPersonCam;
class WeaponEquipScript;

// What the investigation hands the screen beside its steps.
struct InvestigationStaging {
  InvestigationResults results;
  // The text of a step (the police string table's); the screen writes "Error." for a step it
  // cannot show.
  std::function<std::string(InvestigationStepType)> stepText;
  // The found weapon's object, shown on the set's placeholder; none when nothing was found.
  hv::Ref<hv::GameObject> foundWeapon;
  // The animated models of the witnesses found in the school, in the order found.
  std::vector<hv::Ref<hv::GameObject>> witnessModels;
  std::string framedCharacterName;
  int securityLevel = 0;
  // Called once the end clip is over, with the decision; without one the screen ends the game
  // with the arrest or hands the day to its evening itself.
  std::function<void(bool playerArrested)> investigationEnd;
};

struct VisualObjectsReferences {
  hv::Ref<hv::GameObject> policemanOne, policemanTwo, policemanThree;
  hv::Ref<hv::GameObject> crimeContour;
  hv::Ref<hv::GameObject> kidnappingBox;
  hv::Ref<hv::GameObject> foundWeapon;
  hv::Ref<hv::GameObject> playerObject;
  hv::Ref<hv::GameObject> witnessOne, witnessTwo, witnessThree, witnessFour, witnessFive;
  hv::Ref<hv::GameObject> surveillanceCam;
  hv::Ref<hv::GameObject> metalDetector;
  hv::Ref<hv::GameObject> framedCharBag;
};

// Which objects the last step placed on the set.
struct VisualObjectsBoolean {
  bool policemen = false;
  bool corpse = false;
  bool kidnappingBox = false;
  bool weapon = false;
  bool mainCharacter = false;
  bool witnesses = false;
  bool surveillanceCam = false;
  bool metalDetector = false;
  bool framedChar = false;
  bool framedCharBag = false;
};

class PoliceInvestigationScreenScript : public hv::Component, public hv::PointerDownHandler {
 public:
  static inline const std::string kTemplatePath = "UI/PoliceInvestigationScreen";
  static inline const std::string kPolicemanPath = "SecondaryCharacters/Policeman/Policeman";
  static inline const std::string kCrimeContourPath = "Props/CrimeContour";
  static inline const std::string kBagPath = "Props/BagPolinv";
  static inline const std::string kCameraPropPath = "Props/PolinvCam";
  static inline const std::string kMetalDetectorPath = "Props/PolinvMetalDetector";

  static inline const std::string kStartClip = "PoliceInvestigationStart";
  static inline const std::string kFadeClip = "PoliceInvestigationScreenFadeInAndOut";
  static inline const std::string kEndClip = "PoliceInvestigationEnd";
  static inline const std::string kEndGameoverClip = "PoliceInvestigationEndGameover";

  static inline const std::string kWalk = "Walk";
  static inline const std::string kIdle = "Idle";
  static inline const std::string kConfused = "Confused";
  static inline const std::string kAccused = "Accused";
  static inline const std::string kNotSuspected = "NotSuspected";
  static inline const std::string kSuspected = "Suspected";
  static inline const std::string kArrested = "Arrested";
  static inline const std::string kErrorText = "Error.";

  static constexpr int kAchievementFramedArrest = 11;
  static constexpr int kAchievementReportedCrime = 21;
  static constexpr int kStagedWitnesses = 5;

  // ---- scene data --------------------------------------------------------------------------
  hv::Ref<hv::ClipPlayer> screenBackground;
  hv::Ref<hv::Text> investigationText;
  hv::Ref<ThirdPersonCam> playerScript;
  hv::Ref<WeaponEquipScript> weaponEquipScr;
  hv::Ref<GameScript> gameCore;
  hv::Ref<hv::GameObject> mainCanvas;
  hv::Ref<hv::GameObject> sanityCamera;
  hv::Ref<hv::GameObject> policeInvestigationCanvas;
  hv::Ref<hv::GameObject> policeInvestigationCanvasBackground;
  // The set's camera (and whatever else of the set shows only during the screen).
  hv::Ref<hv::GameObject> investigationObjects;
  hv::Ref<hv::GameObject> foundWeaponPlaceholder;
  hv::Ref<hv::GameObject> framedCharacter;
  hv::Ref<hv::Animator> framedCharacterAnimator;
  VisualObjectsReferences visualObjectsReferences;

  // ---- state -------------------------------------------------------------------------------
  std::vector<InvestigationStepType> investigationSteps;
  VisualObjectsBoolean objectsBooleans;
  int investigationStepNumber = 0;
  int dynamicStepNumber = 0;
  bool readyForNextStep = false;
  bool investigationEnd = false;
  InvestigationStaging staging;

  PoliceInvestigationScreenScript();
  ~PoliceInvestigationScreenScript() override;
  static PoliceInvestigationScreenScript* Singleton(hv::Engine& e);

  void Init(std::vector<InvestigationStepType> steps, InvestigationStaging findings);
  bool IsStarted() const { return started_; }

  // ---- the clips' events -------------------------------------------------------------------
  void ShowPoliceInvestigationCanvas();
  void PrepareNextStepContent();
  void AnimationEnd() { readyForNextStep = true; }
  void OnInvestigationEnd();

  // A press anywhere on the screen.
  void onPointerDown(hv::PointerEventData& e) override;
  void NextStep();
  void ShowText(const std::string& text);
  void PlayInvestigationEndAnimation();
  // The text a step shows, "Error." for one the screen cannot show.
  std::string StepText(InvestigationStepType step) const;

  void awake() override;
  void update() override;

 private:
  bool PlayerArrested() const { return staging.results.playerArrested; }
  bool FramedStudentTaken() const;
  hv::GameObject* PlayerModel() const;
  void PutBack();
  void Stage(InvestigationStepType step);
  void PlacePolicemen(const hv::Vec3 (&at)[3], const hv::Quat (&rot)[3], const std::string (&states)[3]);
  void PlacePolicemenNothingFound(const std::string& thirdState);
  void PlaceAccused(const std::string& state);
  void PlaceOutgo();
  void PrepareFramedCharacter();
  void ShowSetCamera(bool show);

  bool started_ = false;
  bool ended_ = false;
  std::unique_ptr<hv::InputActionAsset> input_;
  hv::InputAction* interaction_ = nullptr;
  std::vector<hv::Ref<hv::Camera>> hiddenCameras_;
};

// The investigation-screen port of the engine's services: the loaded school's screen, staged
// with what its evidence registry found.
class SceneInvestigationScreen : public InvestigationScreen {
 public:
  explicit SceneInvestigationScreen(hv::Engine& e) : engine_(e) {}
  void init(const InvestigationSteps& steps) override;

 private:
  hv::Engine& engine_;
};
