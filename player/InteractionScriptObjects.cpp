// The hands' part in the world's objects: petting the cat, and the two tools used continuously
// rather than on a target, the mop and the gas can.
#include <algorithm>
#include <vector>

#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputAction.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ParticleSystem.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/WeaponEquipScript.h"

// ---- the cat ---------------------------------------------------------------------------------------

void InteractionScript::PetCat(hv::Transform& catTransform) {
  // The position and forward vector are passed by value, so the routine keeps its own copies and
  // holds no reference to the cat's transform while it waits.
  startRoutine(PetCatIE(catTransform.position(), catTransform.forward()));
}

hv::Routine InteractionScript::PetCatIE(hv::Vec3 catPosition, hv::Vec3 catForward) {
  CanInteract = false;
  ThirdPersonCam* c = player.live();
  if (c) c->halted = true;
  const hv::Vec3 here = transform().position();
  const hv::Vec3 beside = catPosition - catForward * kPetCatBehind;
  // The player keeps its own height. The z set here is replaced just below by the cat's z less
  // kPetCatZShift, so of the step behind the cat only x lasts.
  transform().setPosition({beside.x, here.y, beside.z});
  transform().setRotation(hv::Quat::euler(0, kPetCatYaw, 0));
  hv::Vec3 p = transform().position();
  p.z = catPosition.z - kPetCatZShift;
  transform().setPosition(p);
  if (c) c->PlayAnimation(kPettingCatState);
  co_await hv::WaitSeconds(kPetCatSeconds);
  CanInteract = true;
  // The player is looked up again because it may have gone during the wait; CanInteract is
  // restored either way.
  if (ThirdPersonCam* after = player.live()) {
    after->halted = false;
    after->PlayAnimation(ThirdPersonCam::kIdleState);
  }
}

// ---- the mop and the gas can -----------------------------------------------------------------------

void InteractionScript::MopInteractProgress() {
  StandUpIfCrouching();
  // Zero reopens the working window: ContinuousActionCheck treats the tool as running until the
  // timer reaches timeToMopDisable.
  mopProcessTimer = 0;
}

void InteractionScript::ResetMop() {
  if (!isCleaningTheFloor && !pouringFromCanister) return;
  // A timer at its limit makes the next ContinuousActionCheck find the tool idle and clear its
  // flag; only the animator bools are dropped at once.
  mopProcessTimer = timeToMopDisable;
  if (ThirdPersonCam* c = player.live(); c && c->GetAnim()) {
    c->GetAnim()->setBool(kCleanBool, false);
    c->GetAnim()->setBool(kPouringCanBool, false);
  }
}

void InteractionScript::SetPourCanister(bool pouring) {
  // ContinuousActionCheck calls this with the current state again and again, so the pose is
  // written only when that state changes.
  if (pouring == pouringFromCanister) return;
  // Set before the model is looked for, so the pouring state changes even when there is no can to
  // turn.
  pouringFromCanister = pouring;
  // The can turns to its pose only while the hand shows the can itself.
  WeaponEquipScript* equip = weaponEquipScript.live();
  hv::GameObject* model = equip ? equip->GetEquippedTool() : nullptr;
  if (!model || !toolInform || toolInform->toolID != ToolScript::kGasCanId) return;
  model->transform().setLocalPosition(pouring ? kCanPouringPosition : kCanCarriedPosition);
  model->transform().setLocalRotation(pouring ? kCanPouringRotation : kCanCarriedRotation);
}

void InteractionScript::ContinuousActionCheck() {
  const bool mop = isHoldingAMop;
  const ButtonType type = mop ? ButtonType::Mop : ButtonType::GasCan;
  if (handheld()) {
    ShowButtonForInteraction(type);
  } else {
    InteractPopup(true, mop ? cleanFloorLStr : interactLStr);
    MovePopup(gameObject());
  }
  // Handled before the timer is read, so a press takes effect in this same call.
  if (interactionAction_ && interactionAction_->phase() == hv::InputActionPhase::Performed) MopInteractProgress();

  const float dt = engine().time().deltaTime;
  // Decided before the time is added, so the step that crosses the limit still counts as running.
  // With a limit of 0.5 and steps of 0.2, calls see 0, 0.2 and 0.4 and run; the fourth sees 0.6
  // and stops.
  const bool running = mopProcessTimer < timeToMopDisable;
  if (running) mopProcessTimer += dt;
  ThirdPersonCam* c = player.live();
  PlayerAnimator* anim = c ? c->GetAnim() : nullptr;
  if (mop) {
    isCleaningTheFloor = running;
    if (anim) anim->setBool(kCleanBool, running);
  } else {
    secondaryContiniousActivity = running;
    SetPourCanister(running);
    if (anim) anim->setBool(kPouringCanBool, pouringFromCanister);
  }
}

// Returns the scene's particle system or builds one on first use. The reference stored at the end
// lets later calls reuse it, and a new one is built if it has been destroyed.
hv::ParticleSystem* InteractionScript::GasolineParticles() {
  if (hv::ParticleSystem* p = gasolineParticles.live()) return p;
  // Without one set by the scene, the spout sits ahead of the hand, pouring forwards and down.
  hv::GameObject* spout = engine().createObject("GasolineParticles", &transform());
  spout->transform().setLocalPosition(kGasSpoutPosition);
  spout->transform().setLocalRotation(hv::Quat::euler(kGasSpoutPitch, 0, 0));
  auto* ps = spout->addComponent<hv::ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  // One play without looping emits for 0.3 seconds at 60 a second, about 18 drops.
  ps->duration = 0.3f;
  ps->rateOverTime = 60.0f;
  ps->startLifetime = 0.6f;
  ps->startSpeed = 2.2f;
  ps->startSize = 0.05f;
  ps->gravityModifier = 1.0f;
  ps->shapeAngle = 8.0f;
  ps->startColor = {0.85f, 0.75f, 0.3f, 0.8f};
  gasolineParticles = ps->self<hv::ParticleSystem>();
  return ps;
}

std::vector<Interactable*> InteractionScript::NpcsInDousingBox(const hv::Transform& spout) const {
  std::vector<Interactable*> found;
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return found;
  // The centre lies half a length ahead, so the box starts at the spout and does not reach behind
  // it. With a length of 2, the centre is 1 ahead and the half extent 1, covering 0 to 2.
  const hv::Vec3 centre = spout.position() + spout.forward() * (gasOverlaylength * 0.5f);
  const hv::Vec3 half{gasOverlaywidth * 0.5f, gasOverlayheight * 0.5f, gasOverlaylength * 0.5f};
  for (hv::Collider* c : world->overlapBox(centre, half, spout.rotation(), hv::LayerMask::ofLayer(hv::Layers::kNPC),
                                           hv::QueryTriggerInteraction::Collide)) {
    Interactable* npc = c ? c->gameObject().getComponentInParent<Interactable>() : nullptr;
    // An NPC may have several colliders in the box that lead to the same Interactable; it is
    // listed once, so it is doused once per call.
    if (npc && std::find(found.begin(), found.end(), npc) == found.end()) found.push_back(npc);
  }
  return found;
}

void InteractionScript::InstantiateGasolineParticles() {
  hv::ParticleSystem* ps = GasolineParticles();
  ps->play();
  // The box is taken from the particle system's own transform, so the doused area follows the
  // spout, whether set by the scene or built here.
  for (Interactable* npc : NpcsInDousingBox(ps->transform())) npc->OnGettingPouredWithGasoline();
}
