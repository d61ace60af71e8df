/*
 * Runs a fence panel through its stages: tight, loose, leaned on, fallen. Using it while tight
 * starts a timed unscrewing, and once it is loose each use starts or stops the player's lean. The
 * lean switches on the lure script, and OnFenceFall ends the lean before playing the fall and the
 * sounds. The clip's end event then hands the panel to physics.
 */
#include "player/LooseFence.h"

#include "core/GameServices.h"
#include "npc/NPCLeanOnFenceScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolScript.h"

void LooseFence::start() {
  if (!playerScript.alive())
    if (ThirdPersonCam* c = ThirdPersonCam::Singleton(engine())) playerScript = c->self<ThirdPersonCam>();
  // The clip's end event is sent to the panel's object, which the clip player shares.
  if (hv::ClipPlayer* clips = fenceAnimator.live()) {
    hv::Ref<LooseFence> me = self<LooseFence>();
    // The handler holds a Ref rather than `this`, so an event that comes after the component has
    // gone does nothing.
    clips->bindMessage(kFallEndEvent, [me](const hv::MessageArg&) {
      if (LooseFence* f = me.live()) f->ToggleRigidbodyOnAnimationEnd();
    });
  }
}

// The tool is needed only while the fence is tight; leaning on a loose one takes none.
bool LooseFence::ConditionToInteract() {
  if (isFenceLoose) return true;
  InteractionScript* hands = InteractionScript::Singleton(engine());
  return hands && hands->IsHoldingASpecificTool(ToolScript::kFenceToolId);
}

// Without the hands or the anchor the player stays where it is, and the action still goes on.
void LooseFence::PlacePlayer(const hv::Ref<hv::GameObject>& place) {
  InteractionScript* hands = InteractionScript::Singleton(engine());
  hv::GameObject* p = place.live();
  if (!hands || !p) return;
  hands->transform().setPositionAndRotation(p->transform().position(), p->transform().rotation());
}

void LooseFence::OnInteraction() {
  InteractionScript* hands = InteractionScript::Singleton(engine());
  ThirdPersonCam* c = playerScript.live();
  // Uses during the unscrewing are ignored, so a second routine cannot start beside the first.
  if (!hands || unscrew_.running()) return;
  if (!isFenceLoose) {
    PlacePlayer(unscrewPlace);
    unscrew_ = startRoutine(UnscrewProcess());
    return;
  }
  if (!isPlayerLeaningOnTheFence) {
    if (c) c->halted = true;
    isPlayerLeaningOnTheFence = true;
    // The hands keep looking, so using the fence again stops the lean.
    hands->PerformSpecialAction(true, false);
    if (c) c->PlayAnimation(kLeanState);
    PlacePlayer(leanPlace);
    if (NPCLeanOnFenceScript* lure = npcLeanOnFenceScript.live()) lure->setEnabled(true);
    return;
  }
  StopLeaning();
}

hv::Routine LooseFence::UnscrewProcess() {
  InteractionScript* hands = InteractionScript::Singleton(engine());
  if (ThirdPersonCam* c = playerScript.live()) {
    c->halted = true;
    c->isPickingUpItem = true;
    c->PlayAnimation(kUnscrewState);
  }
  if (hands) {
    hands->isHoldingAVisiblyHarmfulWeapon = true;
    hands->PerformSpecialAction(true, true);
  }
  co_await hv::WaitSeconds(kUnscrewSeconds);
  // Looked up again, as the pointer taken before the wait may no longer be valid.
  hands = InteractionScript::Singleton(engine());
  if (hands) {
    hands->PerformSpecialAction(false, false);
    hands->isHoldingAVisiblyHarmfulWeapon = false;
  }
  // Set only after the full wait, so a routine stopped early leaves the fence tight.
  isFenceLoose = true;
  if (ThirdPersonCam* c = playerScript.live()) {
    c->isPickingUpItem = false;
    // If the pause menu is locked at this moment, the player stays halted.
    c->halted = GameServices::of(engine()).pauseMenu->isLocked();
    c->PlayAnimation(kIdleState);
  }
}

void LooseFence::StopLeaning() {
  if (InteractionScript* hands = InteractionScript::Singleton(engine())) hands->PerformSpecialAction(false, false);
  isPlayerLeaningOnTheFence = false;
  if (ThirdPersonCam* c = playerScript.live()) {
    c->halted = false;
    c->PlayAnimation(kIdleState);
  }
  if (NPCLeanOnFenceScript* lure = npcLeanOnFenceScript.live()) lure->setEnabled(false);
}

void LooseFence::PlayOnFence(const std::string& clip) {
  hv::AudioSource* source = fenceAudioSource.live();
  auto* audio = engine().system<hv::AudioSystem>();
  if (source && audio) source->playOneShot(audio->loadClip(clip));
}

void LooseFence::OnFenceFall() {
  // The scream is the falling NPC's, read before the lean is called off and forgets it.
  NPCLeanOnFenceScript* lure = npcLeanOnFenceScript.live();
  // With no lure script, the female scream is used.
  const bool male = lure && lure->NpcGender() == NPCScript::Gender::Male;
  StopLeaning();
  if (hv::ClipPlayer* clips = fenceAnimator.live()) clips->play(kFallClip);
  PlayOnFence(fenceBrokenSound);
  PlayOnFence(male ? maleScream : femaleScream);
  gameObject().setActive(false);
}

void LooseFence::ToggleRigidbodyOnAnimationEnd() {
  // A kinematic body ignores gravity and forces, so the panel cannot drop until this is cleared.
  if (hv::Rigidbody* rb = fenceRB.live()) rb->isKinematic = false;
}
