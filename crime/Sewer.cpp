/*
 * Runs a sewer cover and the disposal of a dragged corpse through it. An interaction either
 * toggles the cover or, with the cover open and a corpse in tow, adds that corpse to the sewer's
 * list and then plays a timed scene. The hiding comes first and gates the scene, so no animation
 * starts for a body that was not taken. The routine handle and the remembered camera parent link
 * the start of the scene to its end.
 */
#include "crime/Sewer.h"

#include "core/GameServices.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"

namespace {

InteractionScript* handsOf(hv::Engine& e) { return InteractionScript::Singleton(e); }

}  // namespace

ThirdPersonCam* Sewer::Player() const {
  if (ThirdPersonCam* p = playerScript.live()) return p;
  return ThirdPersonCam::Singleton(engine());
}

bool Sewer::IsPlayerHoldingACrowbar() const {
  const InteractionScript* hands = handsOf(engine());
  return hands && !hands->isPullingACorpse && hands->toolInform && hands->toolInform->toolID == kCrowbarToolId;
}

bool Sewer::IsPlayerPullingACharacter() const {
  const InteractionScript* hands = handsOf(engine());
  return hands && hands->isPullingACorpse && isSewerOpen;
}

void Sewer::OnInteraction() {
  const InteractionScript* hands = handsOf(engine());
  // Pulling is tested before the toggle, so a corpse at an open sewer goes in rather than the
  // cover closing.
  if (isSewerOpen && hands && hands->isPullingACorpse) {
    HideBody();
    return;
  }
  OpenSewerCover(!isSewerOpen);
}

void Sewer::OpenSewerCover(bool state) {
  if (hv::ClipPlayer* cover = sewerCoverAnimator.live()) cover->play(state ? openCoverAnimName : closeCoverAnimName);
  isSewerOpen = state;
}

bool Sewer::HidePulledCharacter() {
  InteractionScript* hands = handsOf(engine());
  CorpsePropertiesScript* body = hands ? hands->GetCurrentPulledCorpse() : nullptr;
  if (!body) return false;
  // Nobody comes out of the sewer: an unconscious student dropped in is as dead as the rest.
  const auto state = body->bodyState == CorpsePropertiesScript::BodyState::Tranquilized ? CorpsePropertiesScript::BodyState::Dead
                                                                                        : body->bodyState;
  // Name and state are copied before HideCorpse runs, so the record does not depend on what that
  // call leaves in the body; it is stored only if the call succeeds.
  const HiddenCorpse record{body->victimName, state};
  if (!hands->HideCorpse()) return false;
  hiddenBodies.push_back(record);
  body->OnGettingHiddenUnreachablePlace();
  return true;
}

void Sewer::HideBody() {
  // The running check comes first: a second call during the scene returns before it can hide
  // another corpse or overwrite cameraParent_ with the player.
  if (drop_.running() || !HidePulledCharacter()) return;
  ThirdPersonCam* p = Player();
  if (p) {
    if (hv::GameObject* cam = p->cam.live()) {
      cameraParent_ = cam->transform().parent() ? cam->transform().parent()->gameObject().ref() : hv::Ref<hv::GameObject>();
      cam->transform().setParent(&p->transform(), false);
    }
    p->MoveMainCameraToNewLocalPosition(cameraLocalPosition, cameraLocalRotation);
    if (hv::GameObject* at = dropPoint.live()) p->transform().setPositionAndRotation(at->transform().position(), at->transform().rotation());
  }
  drop_ = startRoutine(HideBodyProcess());
}

hv::Routine Sewer::HideBodyProcess() {
  InteractionScript* hands = handsOf(engine());
  if (ThirdPersonCam* p = Player()) {
    p->halted = true;
    p->isPickingUpItem = true;
    p->PlayAnimation(kDropState);
  }
  if (hands) {
    hands->isHoldingAVisiblyHarmfulWeapon = true;
    hands->PerformSpecialAction(true, true);
  }
  co_await hv::WaitSeconds(kDropSeconds);
  // Looked up again because the pointer from before the wait may no longer be valid 3.5 s later.
  hands = handsOf(engine());
  if (hands) {
    hands->PerformSpecialAction(false, false);
    hands->isHoldingAVisiblyHarmfulWeapon = false;
  }
  if (ThirdPersonCam* p = Player()) {
    p->isPickingUpItem = false;
    // If the pause menu is locked when the scene ends, the player stays halted.
    p->halted = GameServices::of(engine()).pauseMenu->isLocked();
    p->PlayAnimation("Idle");
    if (hv::GameObject* cam = p->cam.live()) cam->transform().setParent(cameraParent_.live() ? &cameraParent_->transform() : nullptr, true);
    p->ToggleThirdPersonCamera(true);
  }
}
