/*
 * Drives the player character frame by frame: turns it toward a talk partner or prey, picks a
 * speed, applies gravity, moves the capsule relative to the camera, then writes the animator's
 * layer weights. Input callbacks and routines steer it through shared flags such as halted,
 * isPickingUpItem and isCrouching, which update reads. awake creates the input object that start
 * and update use without a check, so it has to run before them. Animator, orbit camera and capsule
 * sit behind links that may be empty; the model is found through the animator link, so props and
 * bones need it too.
 */
#include "player/ThirdPersonCam.h"

#include <cmath>
#include <limits>

#include "platform/anim/Animator.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/NearCameraHider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenJoystick.h"
#include "core/DeskScript.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/SceneSingleton.h"
#include "player/InteractionScript.h"
#include "player/AnimatorLink.h"
#include "player/CharacterControllerLink.h"
#include "player/FreeLookCameraLink.h"
#include "player/PlayerMath.h"
#include "player/PlayerMovement.h"

using hv::GameObject;
using hv::Quat;
using hv::Transform;
using hv::Vec2;
using hv::Vec3;

// Constructor and destructor are defined here, not in the header, because the header only
// forward-declares PlayerMovement and unique_ptr needs the complete type to delete it.
ThirdPersonCam::ThirdPersonCam() = default;
ThirdPersonCam::~ThirdPersonCam() = default;

ThirdPersonCam* ThirdPersonCam::Singleton(hv::Engine& e) { return SceneSingletons::of<ThirdPersonCam>(e); }

// ---- lifecycle ---------------------------------------------------------------------------

void ThirdPersonCam::awake() {
  playerInput_ = std::make_unique<PlayerMovement>(engine());
  if (!controller)
    if (auto* capsule = getComponent<hv::CharacterController>()) controller = std::make_shared<CharacterControllerLink>(capsule);
}

// Null drops the link. Model() then returns null as well, so bone lookups and new props fail
// quietly until another animator is set.
void ThirdPersonCam::SetCharacterAnimator(hv::Animator* animator) {
  if (animator)
    anim = std::make_shared<AnimatorLink>(animator);
  else
    anim.reset();
}

void ThirdPersonCam::SetOrbitCamera(hv::FreeLookCamera* camera) {
  if (camera)
    cameraa = std::make_shared<FreeLookCameraLink>(camera);
  else
    cameraa.reset();
}

void ThirdPersonCam::onEnable() {
  if (playerInput_) playerInput_->Enable();
}

void ThirdPersonCam::onDisable() {
  if (playerInput_) playerInput_->Disable();
}

void ThirdPersonCam::start() {
  if (!scriptRefs.interactionScript.alive()) scriptRefs.interactionScript = hv::refOf(getComponent<InteractionScript>());
  gravity = true;
  m_shyLevel = 0;
  // The on-screen controls belong to phones; a desktop or a console plays with keys and pads.
  const bool handheld = engine().environment().deviceClass == hv::DeviceClass::Handheld;
  for (auto* ui : {&mcontrols, &mlook, &mrun})
    if (GameObject* g = ui->live()) g->setActive(handheld);
  auto& map = playerInput_->PlayerMovementMap();
  // The callbacks capture this, so the handles are kept for onDestroy to unsubscribe with.
  screenshotSubscription_ = map.Screenshot().onPerformed([this](const hv::InputActionContext&) { OnScreenshotPerformed(); });
  crouchSubscription_ = map.Crouch().onPerformed([this](const hv::InputActionContext&) { OnCrouchPerformed(); });
  engine().resources().unloadUnusedAssets();
}

void ThirdPersonCam::onDestroy() {
  if (playerInput_) {
    auto& map = playerInput_->PlayerMovementMap();
    // A handle of 0 means start did not subscribe, so there is nothing to undo.
    if (screenshotSubscription_) map.Screenshot().unsubscribe(screenshotSubscription_);
    if (crouchSubscription_) map.Crouch().unsubscribe(crouchSubscription_);
  }
  SceneSingletons::forget(engine(), this);
}

// ---- the frame -----------------------------------------------------------------------------

void ThirdPersonCam::update() {
  const float dt = engine().time().deltaTime;
  if (auto npc = game().actions->talkingTo()) faceTowards(*npc, kTalkTurnRadiansPerSecond * dt);
  if (lookAtPrey)
    if (auto prey = game().actions->preyPosition()) faceTowards(*prey, kPreyTurnRadiansPerSecond * dt);
  // Speed is settled before movement, which reads currentSpeed and isRunning. isLoveSick is
  // written by updateSenpaiCheck at the end of the frame, so coming near the senpai slows the
  // player from the next frame on.
  updateRunSpeed();
  applyGravity(dt);
  if (game().phone->inCameraMode())
    cameraModeMovement(dt);
  else if (anim)
    thirdPersonMovement(dt);
  updateSanityLayers();
  if (anim) anim->setLayerWeight(PlayerAnimatorLayers::kSelfie, m_selfieCameraModeWeight);
  updateEquipTool(dt);
  updateSenpaiCheck(dt);
}

// Turns around the vertical axis by a limited step. The limit comes in radians while yawTowards
// takes degrees: talking at 4 rad/s with a 0.02 s frame gives 0.08 rad, about 4.6 degrees.
void ThirdPersonCam::faceTowards(const Vec3& target, float maxRadiansThisFrame) {
  Transform& t = transform();
  t.setRotation(Quat::yawTowards(t.rotation(), target - t.position(), maxRadiansThisFrame * hv::kRad2Deg));
}

// Recomputes isRunning from the input each frame, so a value set elsewhere, as by RunTrigger,
// lasts only until the next update. Dragging a corpse, love-sickness and crouching each force
// walking speed.
void ThirdPersonCam::updateRunSpeed() {
  bool running = (playerInput_->PlayerMovementMap().Run().phase() == hv::InputActionPhase::Performed || runButtonHeld) &&
                 !(hands() && hands()->isPullingACorpse);
  isRunning = running;
  if (isLoveSick || isCrouching) running = isRunning = false;
  if (game().phone->inCameraMode())
    currentSpeed = running ? movementSpeedValues.runSpeedFirstPerson : movementSpeedValues.walkSpeedFirstPerson;
  else
    currentSpeed = running ? movementSpeedValues.runSpeedThirdPerson : movementSpeedValues.walkSpeedThirdPerson;
}

void ThirdPersonCam::applyGravity(float dt) {
  // A constant fall speed: the capsule is never airborne long enough for acceleration to show.
  if (gravity && controller && !controller->isGrounded()) controller->move(hv::Physics::gravity() * dt);
}

// The two sources are not added together: the one with the greater deflection wins, compared by
// squared length, which spares the roots.
Vec2 ThirdPersonCam::readMove() const {
  Vec2 move = playerInput_->PlayerMovementMap().Move().readValue<Vec2>();
  if (GameObject* pad = mcontrols.live(); pad && pad->activeInHierarchy())
    if (auto* stick = pad->getComponentInChildren<hv::OnScreenJoystick>()) {
      Vec2 v = stick->value();
      if (v.sqrLength() > move.sqrLength()) move = v;
    }
  return move;
}

// World yaw in degrees for a stick direction. The arguments are atan2(x, y), not (y, x), so that
// forward (0, 1) gives 0 and right (1, 0) gives 90; with the camera at yaw 30, pushing right
// yields 120. Without a live camera the input is read against the world axes.
float ThirdPersonCam::targetYawFor(Vec2 input) const {
  float camYaw = 0;
  if (GameObject* c = cam.live()) camYaw = c->transform().eulerAngles().y;
  return std::atan2(input.x, input.y) * hv::kRad2Deg + camYaw;
}

// Uses anim without a check; update only calls this when there is one.
void ThirdPersonCam::thirdPersonMovement(float dt) {
  const InteractionScript* h = hands();
  // Both bools are cleared here so that a walk or run in progress does not keep playing under the
  // action that blocks movement.
  if (halted || isPickingUpItem || (h && (h->isKillingAPerson || h->isCleaningTheFloor || h->secondaryContiniousActivity))) {
    isMoving = false;
    anim->setBool(kMoveBool, false);
    anim->setBool(kRunBool, false);
    return;
  }
  Vec2 input = readMove();
  // Below the dead zone the input counts as rest. Above it only the direction matters, since the
  // step is normalized: a half-tilted stick moves as fast as a full one.
  if (input.length() < kMoveDeadZone) {
    isMoving = false;
    anim->setBool(kMoveBool, false);
    return;
  }
  isMoving = true;
  anim->setBool(kMoveBool, true);
  anim->setBool(kRunBool, isRunning);
  const float targetAngle = targetYawFor(input);
  Transform& t = transform();
  // The model's yaw eases toward the target. turnSmoothVelocity carries the turning speed from one
  // frame to the next, so it must persist between calls.
  const float angle = PlayerMath::smoothDampAngle(t.eulerAngles().y, targetAngle, turnSmoothVelocity, turnSmoothTime,
                                                  std::numeric_limits<float>::infinity(), dt);
  t.setRotation(Quat::euler(0, angle, 0));
  // The capsule moves along the target angle, not the eased one, so a change of direction takes
  // effect at once while the body is still turning.
  if (controller) controller->move((Quat::euler(0, targetAngle, 0) * Vec3::forward()).normalized() * currentSpeed * dt);
}

// Moves like the third-person version but leaves the body's rotation and the animator alone, so it
// also works before a model is there.
void ThirdPersonCam::cameraModeMovement(float dt) {
  Vec2 input = readMove();
  if (input.length() < kMoveDeadZone) return;
  const float targetAngle = targetYawFor(input);
  if (controller) controller->move((Quat::euler(0, targetAngle, 0) * Vec3::forward()).normalized() * currentSpeed * dt);
}

// An open pause menu, or a phone that is out but not in camera mode, allows the layers even when
// the hands are busy; the order of the tests matters. Otherwise busy hands, giggling, floor
// cleaning or the secondary activity hold them back. With no interaction script the answer is
// true.
bool ThirdPersonCam::SecondaryWeightsMayApply() const {
  if (game().pauseMenu->isOpen()) return true;
  if (game().phone->isOut() && !game().phone->inCameraMode()) return true;
  const InteractionScript* h = hands();
  return !(h && (h->IsBusy() || h->isGiggling || h->isCleaningTheFloor || h->secondaryContiniousActivity));
}

void ThirdPersonCam::updateSanityLayers() {
  if (!anim) return;
  const float lost = kMaxSanity - m_sanity;
  // The upper-body layer stays a little weaker than the other one: at sanity 45 the loss of 55
  // gives 0.5 here and 0.55 below, and at sanity 0 it stops at about 0.91.
  anim->setLayerWeight(PlayerAnimatorLayers::kLowSanityUpper, SecondaryWeightsMayApply() ? hv::clamp01(lost / 110.0f) : 0.0f);
  anim->setLayerWeight(PlayerAnimatorLayers::kLowSanity, hv::clamp01(lost / 100.0f));
}

void ThirdPersonCam::updateEquipTool(float dt) {
  // Only the fall happens here; SetEquipToolWeight raises the weight. From 1 it reaches 0 in a
  // quarter of a second.
  if (m_equipToolWeight > 0) m_equipToolWeight = hv::clamp01(m_equipToolWeight - kEquipWeightFallPerSecond * dt);
  if (anim) anim->setLayerWeight(PlayerAnimatorLayers::kEquipTool, m_equipToolWeight);
}

// Needs both the overlay and the senpai. When either is gone it returns early, and love-sickness,
// shyness and the shy layers keep their last values.
void ThirdPersonCam::updateSenpaiCheck(float dt) {
  hv::Image* overlay = loveSickBackground.live();
  GameObject* senpai = senpaiTransform.live();
  if (!overlay || !senpai) return;
  const float distance = Vec3::distance(transform().position(), senpai->transform().position());
  if (distance > kSenpaiNearDistance) {
    // Moving away clears the overlay and the love-sickness at once, while shyness fades at 1 per
    // second, taking up to a second.
    overlay->color.a = 0;
    isLoveSick = false;
    m_shyLevel = hv::clamp01(m_shyLevel - dt);
  } else {
    m_shyLevel = hv::clamp01(m_shyLevel + dt);
    isLoveSick = true;
    // The overlay thickens with closeness: 0 at 2 units, 0.2 at 1 unit and 0.4 at most, when the
    // distance is zero.
    overlay->color.a = (kSenpaiNearDistance - distance) / kLoveSickAlphaDivisor;
  }
  if (anim) {
    // m_shyLevel itself keeps counting while the layers are held back, so they return at the
    // current level rather than starting from zero.
    const float shy = SecondaryWeightsMayApply() ? m_shyLevel : 0.0f;
    anim->setLayerWeight(PlayerAnimatorLayers::kShy, shy);
    anim->setLayerWeight(PlayerAnimatorLayers::kShyFace, shy);
  }
}

// ---- sanity --------------------------------------------------------------------------------

void ThirdPersonCam::SetSanity(float sanityLvl) {
  // Clamping here covers LowerSanity and RaiseSanity too, as both go through this method.
  m_sanity = hv::clamp(sanityLvl, 0.0f, kMaxSanity);
  // The fraction is cut off, not rounded: 49.9 becomes 49, which is below 50 and turns the decal
  // on, while exactly 50 leaves it off. The HUD gets the same whole number.
  const int whole = static_cast<int>(m_sanity);
  if (characterReadyForAnimation)
    if (hv::DecalProjector* decal = sanityProjector.live()) decal->setEnabled(whole < kSanityDecalBelow);
  game().hud->sanityChanged(whole);
}

// ---- blood ---------------------------------------------------------------------------------

std::optional<float> ThirdPersonCam::DirtinessFor(BloodSplatterlevel level) {
  switch (level) {
    case BloodSplatterlevel::Zero: return 0.0f;
    case BloodSplatterlevel::Low: return 0.3f;
    case BloodSplatterlevel::Medium: return 0.4f;
    case BloodSplatterlevel::High: return 0.5f;
  }
  // Reached only by a number cast to the enum that matches no level. SetBloodSplatter uses the
  // empty result to reject it and keep the old level.
  return std::nullopt;
}

void ThirdPersonCam::SetBloodSplatter(BloodSplatterlevel level) {
  if (!DirtinessFor(level)) return;
  // Recorded first: a kill before the model's materials arrive (or a save loaded in that
  // window) must not wash the clothes clean.
  bloodSplatterlevel = level;
  if (isBloodOn) applyBloodToMaterials();
}

void ThirdPersonCam::AssignBloodSplatterMaterials(std::vector<std::shared_ptr<hv::Material>> mats) {
  bloodSplatterableMats = std::move(mats);
  // Marks the materials as known, so later level changes are applied directly. The call below
  // catches up with a level recorded before they arrived.
  isBloodOn = true;
  applyBloodToMaterials();
}

void ThirdPersonCam::applyBloodToMaterials() {
  const float dirt = DirtinessFor(bloodSplatterlevel).value_or(0.0f);
  for (auto& m : bloodSplatterableMats)
    if (m) m->setFloat(kDirtinessProperty, dirt);
}

// ---- movement helpers ------------------------------------------------------------------------

void ThirdPersonCam::DisableCrouchIfCrouching() {
  if (!isCrouching) return;
  isCrouching = false;
  crouchChanged();
}

// Must follow each change of isCrouching; setting the flag alone would leave the animator and the
// cover out of step with it.
void ThirdPersonCam::crouchChanged() {
  if (anim) anim->setBool(crouchBoolKeyString, isCrouching);
  // Low cover hides the player from sight only while crouching behind it.
  if (GameScript* hub = GameScript::Singleton(engine())) hub->ToggleStructureBlocker(isCrouching);
}

// Sets the third-person pair only, with running at four times walking: 1.5 gives a run of 6.
// currentSpeed picks it up at the next updateRunSpeed.
void ThirdPersonCam::SetSpeed(float speedToSet) {
  movementSpeedValues.walkSpeedThirdPerson = speedToSet;
  movementSpeedValues.runSpeedThirdPerson = 4.0f * speedToSet;
}

// Covers fewer cases than the test in thirdPersonMovement, which also stops for floor cleaning and
// the secondary activity.
bool ThirdPersonCam::CanMove() const { return !halted && !isPickingUpItem && !(hands() && hands()->isKillingAPerson); }

void ThirdPersonCam::OnCrouchPerformed() {
  // Busy hands block the toggle in both directions; DisableCrouchIfCrouching is the way to stand
  // up regardless.
  if (hands() && hands()->IsBusy()) return;
  isCrouching = !isCrouching;
  crouchChanged();
}

void ThirdPersonCam::OnScreenshotPerformed() {
  game().hud->takeScreenshot();
}

// ---- animation ---------------------------------------------------------------------------

void ThirdPersonCam::PlayAnimation(const std::string& stateName) {
  if (anim) anim->crossFadeInFixedTime(stateName, kCrossFadeSeconds);
}

void ThirdPersonCam::PlayAnimationInstantly(const std::string& stateName) {
  if (anim) anim->play(stateName);
}

void ThirdPersonCam::SetTriggerInAnimator(const std::string& animTriggerID) {
  if (anim) anim->setTrigger(animTriggerID);
}

void ThirdPersonCam::SetAnimationWeight(int layerIndex, float weightValue) {
  if (anim) anim->setLayerWeight(layerIndex, weightValue);
}

void ThirdPersonCam::PlayPickUpAnimation(Transform& item) { PlayPickUpAnimation(item.position()); }

void ThirdPersonCam::PlayPickUpAnimation(const Vec3& itemPosition) { startRoutine(pickUpAnimPlayer(itemPosition)); }

// The position is taken by value because a coroutine keeps a reference parameter as a reference,
// which could dangle once the caller has returned.
hv::Routine ThirdPersonCam::pickUpAnimPlayer(Vec3 itemPosition) {
  // Movement and interaction stay locked until the wait is over. The floor test compares heights
  // with the player's own origin: with that at 1.0, an item at 0.1 lies below 0.8 and gets the 2 s
  // bend, one at 0.9 the 1.2 s grab.
  halted = true;
  isPickingUpItem = true;
  if (InteractionScript* h = hands()) h->CanInteract = false;
  // Something on the floor needs the full bend; anything at hand height a quick grab.
  const bool fromFloor = itemPosition.y < transform().position().y - kPickUpLowerThan;
  SetTriggerInAnimator(fromFloor ? kPickUpTrigger : kGrabTrigger);
  co_await hv::WaitSeconds(fromFloor ? kPickUpSeconds : kGrabSeconds);
  isPickingUpItem = false;
  if (InteractionScript* h = hands()) h->CanInteract = true;
  // Takes the pause menu's lock rather than plain false, so a menu that locked the player during
  // the wait keeps them halted.
  halted = game().pauseMenu->isLocked();
}

void ThirdPersonCam::PlaySitAnimation(bool state) {
  if (!state) {
    // Also puts away the notebook that the reading pose may have drawn.
    HideAllObjectsInHand();
    PlayAnimation(kIdleState);
    return;
  }
  // The draw is cast straight to the enum, so the range has to match its values; a number outside
  // them would fit no case and play nothing.
  const auto pose = static_cast<ClassSitAnimationType>(engine().random().range(0, 5));
  switch (pose) {
    // The order of classAnimations differs from the enum: listening is pose 0 but entry 1,
    // sleeping pose 1 but entry 0. The pose cannot be used as the index.
    case ClassSitAnimationType::ListeningLecture: PlayAnimation(classAnimations[1]); break;
    case ClassSitAnimationType::Sleeping: PlayAnimation(classAnimations[0]); break;
    case ClassSitAnimationType::LookingAtWindow: {
      // Stays empty without a live desk, and then no new animation is started.
      std::optional<bool> right;
      if (DeskScript* desk = scriptRefs.playerDesk.live()) right = desk->windowSideToRight;
      if (right) PlayAnimation(*right ? classAnimations[3] : classAnimations[2]);
      break;
    }
    case ClassSitAnimationType::ReadingBook:
      PlayAnimation(classAnimations[4]);
      DrawNotebookInHands(true);
      break;
    case ClassSitAnimationType::WritingInNotebook: PlayAnimation(classAnimations[5]); break;
  }
}

void ThirdPersonCam::PlayApprehendedAnimation() {
  // Set besides disabling the component, so that CanMove also answers false from here on.
  halted = true;
  PlayAnimation(kApprehendedState);
  setEnabled(false);
}

void ThirdPersonCam::OnSelfieCameraOpened(bool state) {
  // A blend still running from an earlier opening would go on writing the weight, so it is stopped
  // before either branch sets it.
  stopRoutine(selfieRoutine_);
  if (!state) {
    m_selfieCameraModeWeight = 0;
    return;
  }
  m_selfieCameraModeWeight = kSelfieWeightStart;
  selfieRoutine_ = startRoutine(selfieWeightBlend());
}

hv::Routine ThirdPersonCam::selfieWeightBlend() {
  float t = 0;
  while (t < 1.0f) {
    m_selfieCameraModeWeight = kSelfieWeightStart + (1.0f - kSelfieWeightStart) * hv::clamp01(t);
    t += kSelfieBlendPerSecond * engine().time().deltaTime;
    co_await hv::NextFrame{};
  }
  // Camera mode may have ended during the blend without the routine being stopped; the pose must
  // not linger then.
  if (!game().phone->inCameraMode()) m_selfieCameraModeWeight = 0;
}

// ---- props -------------------------------------------------------------------------------

GameObject* ThirdPersonCam::Model() const { return anim ? anim->model() : nullptr; }

Transform* ThirdPersonCam::modelBone(const std::string& path) const {
  GameObject* model = Model();
  return model ? model->transform().find(path) : nullptr;
}

// Shows or hides a prop, creating it on first show and afterwards only toggling it. inUse records
// the last state that took effect.
GameObject* ThirdPersonCam::showProp(hv::Ref<GameObject>& prop, const std::string& templatePath, const std::string& bonePath,
                                     bool state, bool& inUse) {
  // Nothing to do when the state already holds, except for a prop meant to be shown whose object
  // has been destroyed: that one is made again.
  if (state == inUse && (!state || prop.alive())) return prop.live();
  if (!prop.alive()) {
    if (!state) {
      inUse = false;
      return nullptr;
    }
    Transform* bone = modelBone(bonePath);
    // Without a model or bone, inUse stays unchanged, so a later call with the same state tries
    // again instead of stopping at the early return.
    if (!bone) return nullptr;
    GameObject* made = engine().resources().instantiate(templatePath, bone);
    if (!made) return nullptr;
    prop = made->ref();
  }
  prop->setActive(state);
  inUse = state;
  return prop.live();
}

void ThirdPersonCam::DrawPhone(bool state) { showProp(phoneObject, kPhonePrefab, rightHandHierarchyName, state, usingPhone); }

void ThirdPersonCam::DrawNotebookInHands(bool state) {
  showProp(notebookObject, kNotebookPrefab, rightHandHierarchyName, state, usingNotebook);
  // Tells whether the object exists, not whether it is visible: hiding only deactivates it, so
  // this stays true afterwards.
  notebookInstantiated = notebookObject.alive();
}

void ThirdPersonCam::DrawBag(bool state) {
  showProp(bagObject, kBagPrefab, upperChestHierarchyName, state, usingBag);
  bagInstantiated = bagObject.alive();
}

void ThirdPersonCam::AddAccessoryToCharacterModel(int accessoryType, const std::string& objectToAdd) {
  if (accessoryType != 0 && accessoryType != 1) {
    hv::Log::warning("accessory type {} has no place on the head", accessoryType);
    return;
  }
  Transform* head = modelBone(headHierarchyName);
  if (!head) return;
  hv::Ref<GameObject>& slot = accessoryType == 0 ? headAccessory : faceAccessory;
  // The new accessory is made before the old one is destroyed, so a template that fails to load
  // leaves the current one in place.
  GameObject* made = engine().resources().instantiate(objectToAdd, head);
  if (!made) return;
  if (GameObject* old = slot.live()) engine().destroy(old);
  slot = made->ref();
}

// ---- camera -------------------------------------------------------------------------------

void ThirdPersonCam::ToggleThirdPersonCamera(bool state) {
  if (cameraa) cameraa->setEnabled(state);
  // Back behind the player, the model again keeps out of the orbit's way.
  if (state)
    if (auto* hider = getComponent<hv::NearCameraHider>()) hider->setEnabled(true);
}

// The position and rotation are local to the camera's parent. ToggleThirdPersonCamera(true) undoes
// the switching-off of both the orbit camera and the hider.
void ThirdPersonCam::MoveMainCameraToNewLocalPosition(const Vec3& pos, const Quat& rot) {
  if (cameraa) cameraa->setEnabled(false);
  // A camera put in place by hand (the phone's first-person and selfie views) sees the model
  // as it is, however close it sits.
  if (auto* hider = getComponent<hv::NearCameraHider>()) hider->setEnabled(false);
  if (GameObject* c = cam.live()) {
    c->transform().setLocalPosition(pos);
    c->transform().setLocalRotation(rot);
  }
}

void ThirdPersonCam::SetCameraLookAtPlayerBase() {
  if (cameraa) cameraa->setLookAt(&transform());
}

void ThirdPersonCam::SetCameraLookAtHead() {
  if (!cameraa) return;
  Transform* head = CharacterHeadTransform();
  // Falls back to the player's root while no model, or no such bone, is there.
  cameraa->setLookAt(head ? head : &transform());
}

void ThirdPersonCam::SetCameraLookAtSpine() {
  if (!cameraa) return;
  Transform* spine = CharacterSpineTransform();
  cameraa->setLookAt(spine ? spine : &transform());
}

// The bone is looked up once and kept through a weak reference; after the model is destroyed, the
// next call searches the current one.
Transform* ThirdPersonCam::CharacterHeadTransform() {
  if (!m_headTransform.alive())
    if (Transform* t = modelBone(headHierarchyName)) m_headTransform = t->gameObject().ref();
  return m_headTransform.alive() ? &m_headTransform->transform() : nullptr;
}

Transform* ThirdPersonCam::CharacterSpineTransform() {
  if (!m_spineTransform.alive())
    if (Transform* t = modelBone(spineHierarchyName)) m_spineTransform = t->gameObject().ref();
  return m_spineTransform.alive() ? &m_spineTransform->transform() : nullptr;
}

// ---- knock-out ------------------------------------------------------------------------------

void ThirdPersonCam::KnockedOut() {
  halted = true;
  if (GameObject* r = ragdoll.live()) r->setActive(true);
  m_spineTransform.reset();
  SetCameraLookAtPlayerBase();
  if (GameObject* model = Model()) {
    enableRagdoll(*model);
    engine().destroy(model);
  }
  anim.reset();
  setEnabled(false);
}

void ThirdPersonCam::enableRagdoll(GameObject& model) {
  GameObject* r = ragdoll.live();
  if (r) {
    // Read from the capsule once and given to each ragdoll bone that has a rigid body.
    const Vec3 velocity = controller ? controller->velocity() : Vec3{};
    // The body keeps going the way the player was moving when it fell.
    PlayerMath::copyPose(model.transform(), r->transform(), [&](GameObject& bone) {
      if (auto* body = bone.getComponent<hv::Rigidbody>()) body->setVelocity(velocity);
    });
  }
  // From here on SetSanity leaves the decal alone, whether or not there was a ragdoll to pose.
  characterReadyForAnimation = false;
}

// Clears the effect at once; updateSenpaiCheck decides both values anew on each frame it runs in
// full.
void ThirdPersonCam::YangireModeLoveBG() {
  isLoveSick = false;
  if (hv::Image* overlay = loveSickBackground.live()) overlay->color.a = 0;
}

void ThirdPersonCam::SetLookAtIKBoolean(bool state) { game().phone->setSelfieLookAt(state); }

GameServices& ThirdPersonCam::game() const { return GameServices::of(engine()); }

// Null when no live interaction script is set, so callers test the result before use.
InteractionScript* ThirdPersonCam::hands() const { return scriptRefs.interactionScript.live(); }
