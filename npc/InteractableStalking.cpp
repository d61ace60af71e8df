// Stalking: the NPC keeps its target in view from a short distance, walking closer when it has
// lost sight of it and standing still, facing it, while it sees it. It looks once when the entry
// starts and then every few seconds.
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

bool Interactable::StalkTargetInView(const hv::Vec3& target, float distance) const {
  const hv::Vec3 from = transform().position() + hv::Vec3{0, kStalkRayRaise, 0};
  const hv::Vec3 d = target - from;
  const float length = d.length();
  if (length > distance) return false;
  if (length < 1e-5f) return true;
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine());
  if (!world) return true;
  return !world->raycast(from, d * (1.0f / length), nullptr, length, hv::LayerMask::ofLayer(hv::Layers::kStructure),
                         hv::QueryTriggerInteraction::Collide);
}

hv::Routine Interactable::StalkProcess() {
  isStalking = true;
  for (;;) {
    // A reaction or an errand under way keeps the stalker where it was headed.
    if (!(isAlarmed || isShocked || isInvolvedInSecondaryAction || isDistracted)) {
      ForgetDestroyedParts();
      if (hv::GameObject* p = player.live()) {
        const hv::Vec3 at = p->transform().position();
        if (StalkTargetInView(at, kStalkPlayerDistance)) {
          if (thisAI) thisAI->resetPath();
          doesSeeTarget = true;
          turnToTarget = p->ref();
        } else {
          doesSeeTarget = false;
          if (thisAI) thisAI->setDestination(at);
          turnToTarget.reset();
        }
      }
    }
    co_await hv::WaitSeconds(kStalkLookSeconds);
    if (!isStalking) co_return;
  }
}

hv::Routine Interactable::StalkStudentProcess() {
  if (currentPath) FindClassmate(currentPath->npcName);
  isStalking = true;
  for (;;) {
    Interactable* target = classmateInteractionNPC.live();
    if (!target) {
      // Nobody left to stalk: the NPC must not stand about counted as a stalker that sees.
      isStalking = false;
      doesSeeTarget = false;
      turnToTarget.reset();
      co_return;
    }
    if (!isTalkingWithPlayer && !isFollowingPlayer) {
      ForgetDestroyedParts();
      const hv::Vec3 at = target->transform().position();
      if (StalkTargetInView(at, kStalkStudentDistance)) {
        if (!doesSeeTarget && anim) anim->crossFade(kStalkingCharacterState, kCrossFadeTime);
        if (thisAI) thisAI->resetPath();
        doesSeeTarget = true;
        turnToTarget = target->gameObject().ref();
      } else {
        ResetNPCAnimations();
        doesSeeTarget = false;
        if (thisAI) thisAI->setDestination(at);
        turnToTarget.reset();
      }
    }
    co_await hv::WaitSeconds(kStalkLookSeconds);
    if (!isStalking) co_return;
  }
}
