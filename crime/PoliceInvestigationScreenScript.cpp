/*
 * Plays the police visit as a row of scenes on a set with its own camera.
 * SceneInvestigationScreen::init gathers the findings, models and callbacks and passes them with
 * the steps to Init, which hides the normal GUI, creates the props and starts the first clip.
 * Messages and presses then take turns: PrepareNextStepContent clears the last scene, stages the
 * next and sets its text, and a press while readyForNextStep is set lets NextStep start another
 * clip. After the last step an end clip plays, and OnInvestigationEnd passes the outcome on. Props
 * are created once and moved between the origin and the set, with objectsBooleans recording what
 * is out.
 */
#include "crime/PoliceInvestigationScreenScript.h"

#include <algorithm>

#include "content/level/FixedPlaces.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "player/PlayerRigLinks.h"
#include "player/ThirdPersonCam.h"
#include "player/WeaponEquipScript.h"

namespace S = content::places::Game1::PoliceSet;
using Step = InvestigationStepType;

namespace {

// Ignores null, so callers can pass props that were not created for this visit and witness slots
// that stayed empty without testing them.
void place(hv::GameObject* g, const hv::Vec3& at, const hv::Quat& rot) {
  if (!g) return;
  g->transform().setPosition(at);
  g->transform().setRotation(rot);
}

hv::Animator* animatorOf(hv::GameObject* g) { return g ? g->getComponentInChildren<hv::Animator>(true) : nullptr; }

// Does nothing for a missing object or one without an animator, as animatorOf gives null for both.
void playState(hv::GameObject* g, const std::string& state) {
  if (hv::Animator* a = animatorOf(g)) a->play(state, -1, 0);
}

}  // namespace

// The play is driven by name: these strings must stay equal to the messages sent to this object,
// or the matching stage of the play is never reached.
PoliceInvestigationScreenScript::PoliceInvestigationScreenScript() {
  bindMessage("ShowPoliceInvestigationCanvas", [this](const hv::MessageArg&) { ShowPoliceInvestigationCanvas(); });
  bindMessage("PrepareNextStepContent", [this](const hv::MessageArg&) { PrepareNextStepContent(); });
  bindMessage("AnimationEnd", [this](const hv::MessageArg&) { AnimationEnd(); });
  bindMessage("OnInvestigationEnd", [this](const hv::MessageArg&) { OnInvestigationEnd(); });
}

PoliceInvestigationScreenScript::~PoliceInvestigationScreenScript() = default;

PoliceInvestigationScreenScript* PoliceInvestigationScreenScript::Singleton(hv::Engine& e) {
  return e.findObjectOfType<PoliceInvestigationScreenScript>(true);
}

// If the asset does not load, interaction_ stays null. The update method tests for that, and the
// submit keys, gamepad and pointer still work.
void PoliceInvestigationScreenScript::awake() {
  input_ = hv::InputActionAsset::load(engine(), "PlayerMovementMap");
  if (input_) {
    interaction_ = input_->findAction("Interaction");
    input_->enable();
  }
}

// ---- start ---------------------------------------------------------------------------------

void PoliceInvestigationScreenScript::Init(std::vector<InvestigationStepType> steps, InvestigationStaging findings) {
  // Played once per scene: a second investigation must not restart the play under the first.
  if (started_) return;
  started_ = true;
  // Stored before the rest because the props, the framed student and the achievement below are all
  // chosen from staging.
  staging = std::move(findings);
  GameServices& services = GameServices::of(engine());
  if (!gameCore.alive()) gameCore = hv::refOf(GameScript::Singleton(engine()));
  if (!playerScript.alive()) playerScript = hv::refOf(ThirdPersonCam::Singleton(engine()));

  services.phone->closeSkipTime();
  if (WeaponEquipScript* hand = weaponEquipScr.live()) hand->DisableEverything();
  services.phone->putAway();

  if (hv::GameObject* c = policeInvestigationCanvas.get()) c->setActive(true);
  gameObject().setActive(true);

  services.pauseMenu->setCutsceneMode(true);
  services.pauseMenu->showGUI(false);
  // The HUD's canvas stops drawing; the windows under it keep their own canvases, so the
  // game-over screen that may follow still shows.
  if (hv::GameObject* c = mainCanvas.get())
    if (auto* hud = c->getComponent<hv::Canvas>()) hud->setEnabled(false);
  if (hv::GameObject* c = sanityCamera.get()) c->setActive(false);
  services.pauseMenu->disablePausing();
  // Keeps the player from walking about while their model is moved around the set.
  if (ThirdPersonCam* player = playerScript.live()) player->halted = true;

  hv::Resources& res = engine().resources();
  visualObjectsReferences.policemanOne = hv::refOf(res.instantiate(kPolicemanPath));
  visualObjectsReferences.policemanTwo = hv::refOf(res.instantiate(kPolicemanPath));
  visualObjectsReferences.policemanThree = hv::refOf(res.instantiate(kPolicemanPath));
  visualObjectsReferences.crimeContour = hv::refOf(res.instantiate(kCrimeContourPath));
  const InvestigationResults& r = staging.results;
  // The bag and the security props are made only when they can be used; the others stay null.
  // Security level 1 brings the camera alone, level 2 the metal detector too.
  if (r.framedCharacterWeaponFound) visualObjectsReferences.framedCharBag = hv::refOf(res.instantiate(kBagPath));
  if (staging.securityLevel > 0) visualObjectsReferences.surveillanceCam = hv::refOf(res.instantiate(kCameraPropPath));
  if (staging.securityLevel > 1) visualObjectsReferences.metalDetector = hv::refOf(res.instantiate(kMetalDetectorPath));
  // Everything waits at the origin until a step calls for it.
  for (hv::Ref<hv::GameObject>* g : {&visualObjectsReferences.policemanOne, &visualObjectsReferences.policemanTwo,
                                     &visualObjectsReferences.policemanThree, &visualObjectsReferences.crimeContour,
                                     &visualObjectsReferences.framedCharBag, &visualObjectsReferences.surveillanceCam,
                                     &visualObjectsReferences.metalDetector})
    place(g->get(), {}, hv::Quat::identity());

  // The same conditions under which a framed student can be arrested, so no model is fetched or
  // spawned for a student who will not appear on the set.
  if (r.enoughEvidenceToArrestFramedCharacter && r.isFramedNPCAlive) PrepareFramedCharacter();

  // Rewards the player for reporting a body and getting away with it: it takes a found corpse, a
  // successful report and no arrest of the player.
  if (!r.playerArrested && r.corpseFound && services.conversation->hasReportedACrimeSuccessfully())
    services.achievements->addAchievement(kAchievementReportedCrime);

  visualObjectsReferences.foundWeapon = staging.foundWeapon;
  // Pointers to the five named slots, so they can be filled in a loop; the list must stay in step
  // with kStagedWitnesses.
  hv::Ref<hv::GameObject>* witnesses[kStagedWitnesses] = {&visualObjectsReferences.witnessOne, &visualObjectsReferences.witnessTwo,
                                                           &visualObjectsReferences.witnessThree, &visualObjectsReferences.witnessFour,
                                                           &visualObjectsReferences.witnessFive};
  // Slots beyond the models are emptied and models beyond the slots are not shown. Two models fill
  // witnessOne and witnessTwo and leave the other three empty.
  for (int i = 0; i < kStagedWitnesses; ++i)
    *witnesses[i] = i < static_cast<int>(staging.witnessModels.size()) ? staging.witnessModels[i] : hv::Ref<hv::GameObject>();

  // dynamicStepNumber is the index of the next step to stage and investigationStepNumber the
  // total. Both have to be set before the start clip runs, since its events may ask for content.
  dynamicStepNumber = 0;
  investigationSteps = std::move(steps);
  investigationStepNumber = static_cast<int>(investigationSteps.size());
  if (hv::ClipPlayer* clips = screenBackground.get()) clips->play(kStartClip);
}

// Uses the student's own object if the hub finds one and spawns a model otherwise. On failure
// framedCharacter stays unset and the scenes with the framed student are staged without one.
void PoliceInvestigationScreenScript::PrepareFramedCharacter() {
  GameScript* hub = gameCore.live();
  if (!hub || staging.framedCharacterName.empty()) return;
  hv::GameObject* model = nullptr;
  if (Interactable* npc = hub->GetInteractableByName(staging.framedCharacterName)) model = &npc->gameObject();
  else model = hub->SpawnNPCByName(staging.framedCharacterName);
  if (!model) {
    hv::Log::warning("investigation: the framed student '{}' could not be brought to the set", staging.framedCharacterName);
    return;
  }
  framedCharacter = model->ref();
  framedCharacterAnimator = hv::refOf(animatorOf(model));
}

// ---- the clips' events ---------------------------------------------------------------------

void PoliceInvestigationScreenScript::ShowPoliceInvestigationCanvas() {
  if (hv::GameObject* g = policeInvestigationCanvasBackground.get()) g->setActive(true);
  if (hv::GameObject* g = investigationObjects.get()) g->setActive(true);
  ShowSetCamera(true);
}

// Switches between the set's camera and the others. Showing remembers just the cameras that were
// on, so hiding does not switch on one that was already off before the investigation.
void PoliceInvestigationScreenScript::ShowSetCamera(bool show) {
  hv::GameObject* set = investigationObjects.live();
  hv::Camera* setCamera = set ? set->getComponentInChildren<hv::Camera>(true) : nullptr;
  if (!setCamera) return;
  if (show) {
    // The renderer draws the main camera: every other one steps aside while the set is shown.
    for (hv::Camera* c : engine().findObjectsOfType<hv::Camera>())
      if (c != setCamera && c->enabled()) {
        c->setEnabled(false);
        hiddenCameras_.push_back(hv::refOf(c));
      }
    setCamera->setEnabled(true);
  } else {
    setCamera->setEnabled(false);
    for (hv::Ref<hv::Camera>& c : hiddenCameras_)
      if (hv::Camera* cam = c.live()) cam->setEnabled(true);
    hiddenCameras_.clear();
  }
}

// PutBack has to run before Stage. It moves whatever objectsBooleans marks, so in the other order
// it would clear away the scene just built.
void PoliceInvestigationScreenScript::PrepareNextStepContent() {
  if (dynamicStepNumber >= investigationStepNumber) return;
  PutBack();
  const Step step = investigationSteps[dynamicStepNumber];
  Stage(step);
  ShowText(StepText(step));
  // Advanced last, so the number is the index of the current step during staging. With five steps
  // it goes from 0 to 5, and at 5 NextStep finds the two counters equal and ends the play.
  ++dynamicStepNumber;
}

// The end may be reported once only, or the day would be closed twice; ended_ guards that. The
// callback from staging takes over entirely when there is one, and the hub is called directly only
// without it.
void PoliceInvestigationScreenScript::OnInvestigationEnd() {
  if (ended_) return;
  ended_ = true;
  const bool arrested = PlayerArrested();
  // After an arrest the set makes way for the game-over screen: the canvas closes and the cameras
  // switched off earlier come back on.
  if (arrested) {
    if (hv::GameObject* c = policeInvestigationCanvas.get()) c->setActive(false);
    ShowSetCamera(false);
  }
  if (staging.investigationEnd) {
    staging.investigationEnd(arrested);
    return;
  }
  if (arrested) {
    if (GameScript* hub = gameCore.live()) hub->GameOver(GameScript::GameOverType::Arrested);
  } else if (GameScript* hub = gameCore.live()) {
    hub->AfterPoliceInvestigationNotExposed();
  } else {
    hv::Log::error("investigation: the police left, but no hub closes the day");
  }
}

// ---- advancing -----------------------------------------------------------------------------

void PoliceInvestigationScreenScript::onPointerDown(hv::PointerEventData&) {
  if (readyForNextStep) NextStep();
}

void PoliceInvestigationScreenScript::update() {
  if (!started_ || !readyForNextStep) return;
  // The keyboard and a gamepad go on as a press on the screen does: the submit keys, the
  // game's interaction key and the south face button. One press per ready state, whichever
  // came first; NextStep clears the state until the next clip is over.
  bool pressed = interaction_ && interaction_->wasPressedThisFrame();
  if (auto* input = engine().system<hv::InputSystem>()) {
    const hv::InputDevices& d = input->devices();
    pressed = pressed || d.wasKeyPressedThisFrame(hv::Key::Enter) || d.wasKeyPressedThisFrame(hv::Key::Space);
    // The loop ends at the first pad that was pressed, and is skipped if a key already was, so a
    // later pad cannot reset the result to false.
    for (int pad = 0; pad < hv::InputDevices::kMaxGamepads && !pressed; ++pad)
      pressed = d.wasGamepadButtonPressedThisFrame(pad, hv::GamepadButton::South);
  }
  if (pressed) NextStep();
}

// Starts a clip and leaves the content alone; the scene changes when the PrepareNextStepContent
// message arrives.
void PoliceInvestigationScreenScript::NextStep() {
  if (investigationEnd) return;
  // Cleared before the clip starts, so a second press in the same frame or during the fade cannot
  // skip a step.
  readyForNextStep = false;
  if (dynamicStepNumber != investigationStepNumber) {
    if (hv::ClipPlayer* clips = screenBackground.get()) clips->play(kFadeClip);
    return;
  }
  PlayInvestigationEndAnimation();
}

void PoliceInvestigationScreenScript::PlayInvestigationEndAnimation() {
  // From here on NextStep returns at once, so further presses cannot restart the end clip.
  investigationEnd = true;
  if (hv::ClipPlayer* clips = screenBackground.get()) clips->play(PlayerArrested() ? kEndGameoverClip : kEndClip);
}

void PoliceInvestigationScreenScript::ShowText(const std::string& text) {
  if (hv::Text* t = investigationText.get()) t->setText(text);
}

// Staging and text both rely on this, so they agree on who is taken away. The player's arrest
// rules it out.
bool PoliceInvestigationScreenScript::FramedStudentTaken() const {
  const InvestigationResults& r = staging.results;
  return !r.playerArrested && r.enoughEvidenceToArrestFramedCharacter && r.isFramedNPCAlive;
}

// The range test relies on Arrival being the lowest value of the enum and Outgo the highest; a
// step added outside them would show the error text.
std::string PoliceInvestigationScreenScript::StepText(InvestigationStepType step) const {
  const int value = static_cast<int>(step);
  if (value < static_cast<int>(Step::Arrival) || value > static_cast<int>(Step::Outgo)) return kErrorText;
  // An Arrest step with nobody to arrest is a contradiction in the findings and shows the error
  // text instead of asking for a line.
  if (step == Step::Arrest && !PlayerArrested() && !FramedStudentTaken()) return kErrorText;
  return staging.stepText ? staging.stepText(step) : std::string();
}

// ---- staging -------------------------------------------------------------------------------

hv::GameObject* PoliceInvestigationScreenScript::PlayerModel() const {
  ThirdPersonCam* player = playerScript.live();
  PlayerAnimator* anim = player ? player->GetAnim() : nullptr;
  return anim ? anim->model() : nullptr;
}

// Undoes the last Stage call, moving just the groups it marked. Props and witnesses return to the
// origin, while the player and the framed student go to the parking spot.
void PoliceInvestigationScreenScript::PutBack() {
  VisualObjectsReferences& v = visualObjectsReferences;
  VisualObjectsBoolean& b = objectsBooleans;
  const hv::Vec3 origin{};
  const hv::Quat none = hv::Quat::identity();
  if (b.policemen)
    for (hv::GameObject* p : {v.policemanOne.get(), v.policemanTwo.get(), v.policemanThree.get()}) place(p, origin, none);
  if (b.corpse) place(v.crimeContour.get(), origin, none);
  if (b.surveillanceCam) place(v.surveillanceCam.get(), origin, none);
  if (b.metalDetector) place(v.metalDetector.get(), origin, none);
  if (b.framedCharBag) place(v.framedCharBag.get(), origin, none);
  if (b.weapon && v.foundWeapon.get()) {
    // Stage hangs the weapon on a placeholder. It is detached first, so that it no longer follows
    // that object once it is back at the origin.
    v.foundWeapon->transform().setParent(nullptr);
    place(v.foundWeapon.get(), origin, none);
  }
  if (b.kidnappingBox) place(v.kidnappingBox.get(), origin, none);
  if (b.mainCharacter) place(PlayerModel(), S::kParkingSpot, S::kParkingSpotRotation);
  if (b.framedChar) place(framedCharacter.get(), S::kParkingSpot, S::kParkingSpotRotation);
  if (b.witnesses)
    for (hv::GameObject* w : {v.witnessOne.get(), v.witnessTwo.get(), v.witnessThree.get(), v.witnessFour.get(), v.witnessFive.get()})
      place(w, origin, none);
  // Without this reset the next call would move groups that the following scene had not used.
  objectsBooleans = {};
}

// Position, rotation and animation state belong together by index, one of each per policeman. The
// flag tells PutBack to clear all three away.
void PoliceInvestigationScreenScript::PlacePolicemen(const hv::Vec3 (&at)[3], const hv::Quat (&rot)[3], const std::string (&states)[3]) {
  hv::GameObject* p[3] = {visualObjectsReferences.policemanOne.get(), visualObjectsReferences.policemanTwo.get(),
                          visualObjectsReferences.policemanThree.get()};
  for (int i = 0; i < 3; ++i) {
    place(p[i], at[i], rot[i]);
    playState(p[i], states[i]);
  }
  objectsBooleans.policemen = true;
}

// Shared by several scenes that show nothing but the policemen. The third one's state sets the
// mood: kConfused for an empty search, kIdle when an unconscious student was found.
void PoliceInvestigationScreenScript::PlacePolicemenNothingFound(const std::string& thirdState) {
  PlacePolicemen({S::kNothingFoundP1, S::kNothingFoundP2, S::kNothingFoundP3},
                 {S::kNothingFoundP1Rotation, S::kNothingFoundP2Rotation, S::kNothingFoundP3Rotation}, {kIdle, kIdle, thirdState});
}

// Without a model it leaves the flag unset, so PutBack has nothing to undo.
void PoliceInvestigationScreenScript::PlaceAccused(const std::string& state) {
  hv::GameObject* model = PlayerModel();
  if (!model) return;
  place(model, S::kAccusedSpot, S::kAccusedSpotRotation);
  if (ThirdPersonCam* player = playerScript.live(); player && player->GetAnim()) player->GetAnim()->play(state);
  objectsBooleans.mainCharacter = true;
}

void PoliceInvestigationScreenScript::PlaceOutgo() {
  PlacePolicemen({S::kOutgoP1, S::kOutgoP2, S::kOutgoP3}, {S::kOutgoRotation, S::kOutgoRotation, S::kOutgoRotation}, {kWalk, kWalk, kWalk});
}

// Builds one scene on an empty set and marks each group it uses in objectsBooleans. A group moved
// without its flag would still be standing there in the next scene.
void PoliceInvestigationScreenScript::Stage(InvestigationStepType step) {
  const InvestigationResults& r = staging.results;
  VisualObjectsReferences& v = visualObjectsReferences;
  switch (step) {
    case Step::Arrival:
      PlacePolicemen({S::kArrivalP1, S::kArrivalP2, S::kArrivalP3}, {S::kArrivalP1Rotation, S::kArrivalP2Rotation, S::kArrivalP3Rotation},
                     {kWalk, kWalk, kWalk});
      break;
    case Step::CorpseDiscovery:
      // A found corpse is shown by the contour alone. The policemen were sent back by PutBack and
      // are placed again only if nothing was found.
      if (r.corpseFound) {
        place(v.crimeContour.get(), S::kCrimeContour, S::kCrimeContourRotation);
        objectsBooleans.corpse = true;
      } else {
        PlacePolicemenNothingFound(kConfused);
      }
      break;
    case Step::TranquilizedStudentDiscovery:
      PlacePolicemenNothingFound(kIdle);
      break;
    case Step::KidnappedStudentDiscovery:
      place(v.kidnappingBox.get(), S::kKidnappingBox, S::kKidnappingBoxRotation);
      objectsBooleans.kidnappingBox = true;
      break;
    case Step::FramedCharacterWeaponDiscovery:
      place(v.framedCharBag.get(), S::kFramedBag, S::kFramedBagRotation);
      objectsBooleans.framedCharBag = true;
      break;
    case Step::WeaponDiscovery:
      if (!r.weaponFound) {
        PlacePolicemenNothingFound(kConfused);
      } else if (hv::GameObject* weapon = v.foundWeapon.get()) {
        weapon->setActive(true);
        weapon->transform().setParent(foundWeaponPlaceholder.get() ? &foundWeaponPlaceholder->transform() : nullptr, false);
        // Clearing the local pose puts the weapon exactly on the placeholder, whatever pose it had
        // where it was found.
        weapon->transform().setLocalPosition({});
        weapon->transform().setLocalRotation(hv::Quat::identity());
        objectsBooleans.weapon = true;
      }
      break;
    case Step::FingerprintDiscovery:
    case Step::PlayerClothingBloody:
    case Step::PlayerInsane:
      PlaceAccused(kAccused);
      break;
    case Step::PlayerDetectedByCamera:
      place(v.surveillanceCam.get(), S::kCameraProp, S::kCameraPropRotation);
      objectsBooleans.surveillanceCam = true;
      break;
    case Step::PlayerDetectedByMetalDetector:
      place(v.metalDetector.get(), S::kDetectorProp, S::kDetectorPropRotation);
      objectsBooleans.metalDetector = true;
      break;
    case Step::WitnessAccusation: {
      PlacePolicemen({S::kAccusationP1, S::kAccusationP2, S::kAccusationP3},
                     {S::kAccusationP1Rotation, S::kAccusationP2Rotation, S::kAccusationP3Rotation}, {kIdle, kIdle, kIdle});
      hv::GameObject* w[kStagedWitnesses] = {v.witnessOne.get(), v.witnessTwo.get(), v.witnessThree.get(), v.witnessFour.get(),
                                             v.witnessFive.get()};
      // Empty slots are skipped by place, so two witnesses stand on the first two spots.
      for (int i = 0; i < kStagedWitnesses; ++i) place(w[i], S::kWitnesses[i], S::kWitnessRotations[i]);
      objectsBooleans.witnesses = true;
      break;
    }
    case Step::UnableToLinkToCrimes:
      PlaceAccused(kNotSuspected);
      break;
    case Step::PoliceConclusion:
      // The order of these branches matches the text of the conclusion: the player first, then a
      // living framed student, then one who can no longer be arrested, and last the police leaving
      // with nothing.
      if (r.playerArrested) {
        PlaceAccused(kSuspected);
      } else if (FramedStudentTaken()) {
        if (hv::GameObject* framed = framedCharacter.get()) {
          place(framed, S::kAccusedSpot, S::kAccusedSpotRotation);
          if (hv::Animator* a = framedCharacterAnimator.get()) a->play(kSuspected, -1, 0);
          objectsBooleans.framedChar = true;
        }
      } else if ((r.framedCharacterWeaponFound && r.enoughEvidenceToArrestFramedCharacter) ||
                 (!r.framedCharacterWeaponFound && r.isControlledPuppetDeadAfterEliminating)) {
        PlacePolicemenNothingFound(kConfused);
      } else {
        PlaceOutgo();
      }
      break;
    case Step::Arrest: {
      PlacePolicemen({S::kArrestP1, S::kArrestP2, S::kArrestP3}, {S::kArrestP1Rotation, S::kArrestP2Rotation, S::kArrestP3Rotation},
                     {kIdle, kIdle, kIdle});
      if (r.playerArrested) {
        if (hv::GameObject* model = PlayerModel()) {
          place(model, S::kArrested, S::kArrestedRotation);
          if (ThirdPersonCam* player = playerScript.live(); player && player->GetAnim()) player->GetAnim()->play(kArrested);
          objectsBooleans.mainCharacter = true;
        }
      } else if (FramedStudentTaken()) {
        if (hv::GameObject* framed = framedCharacter.get()) {
          place(framed, S::kArrested, S::kArrestedRotation);
          if (hv::Animator* a = framedCharacterAnimator.get()) a->play(kArrested, -1, 0);
          objectsBooleans.framedChar = true;
        }
        // An arrested student goes on the hub's dead list, once at most. The text of this step is
        // fetched afterwards but does not change, because isFramedNPCAlive was fixed during the
        // investigation.
        if (GameScript* hub = gameCore.live()) {
          auto& dead = hub->deadStudents;
          if (std::find(dead.begin(), dead.end(), staging.framedCharacterName) == dead.end()) dead.push_back(staging.framedCharacterName);
        }
        GameServices::of(engine()).achievements->addAchievement(kAchievementFramedArrest);
      }
      break;
    }
    case Step::Outgo:
      PlaceOutgo();
      break;
  }
}

// Bridges the investigation and the screen. It needs both objects in the scene; if either is
// missing it logs an error and no step is played.
void SceneInvestigationScreen::init(const InvestigationSteps& steps) {
  PoliceInvestigationScreenScript* screen = PoliceInvestigationScreenScript::Singleton(engine_);
  PoliceInvestigationScript* police = PoliceInvestigationScript::Singleton(engine_);
  if (!screen || !police) {
    hv::Log::error("the police investigated but the school has no investigation screen to show it");
    return;
  }
  InvestigationStaging staging;
  // A copy, so the screen keeps its findings even if the school is replaced during the play.
  staging.results = police->investigationResults;
  // Held by reference: the registry may be gone by the time the screen asks (the school
  // replaced while the screen plays).
  hv::Ref<PoliceInvestigationScript> registry = hv::refOf(police);
  staging.stepText = [registry](InvestigationStepType step) {
    PoliceInvestigationScript* p = registry.live();
    return p ? p->GetInvestigationStepText(step) : std::string("Error.");
  };
  if (hv::GameObject* weapon = police->GetBloodyTool()) staging.foundWeapon = weapon->ref();
  // Witnesses whose model is gone are left out and the rest move up, so the first spots on the set
  // are filled without gaps.
  for (int i = 0; i < static_cast<int>(police->foundWitnesses.size()); ++i)
    if (hv::GameObject* model = police->GetWitnessObjectByArrayIndex(i)) staging.witnessModels.push_back(model->ref());
  staging.framedCharacterName = police->framedCharacterOwnerName;
  staging.securityLevel = police->securityLevel;
  // The arrest flag is ignored because InvestigationEnd reads playerArrested from its own results,
  // from which the screen's copy was made.
  staging.investigationEnd = [registry](bool) {
    if (PoliceInvestigationScript* p = registry.live()) p->InvestigationEnd();
  };
  screen->Init(steps, std::move(staging));
}
