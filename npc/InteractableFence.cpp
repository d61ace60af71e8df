// The errand that takes a friend from following the player to the loose fence, and over it.
#include <algorithm>

#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/LooseFence.h"

void Interactable::GoLeanOnFence(LooseFence& looseFence) {
  looseFenceRef = looseFence.self<LooseFence>();
  startRoutine(GoLeanOnFenceIE());
}

void Interactable::StopGoingToLeanOnFence() {
  isFollowingPlayerToPerformAction = false;
  // One already leaning on the panel has its agent off for good.
  if (isFollowingPlayer && !isDisabled) AIStop(false);
}

hv::Routine Interactable::GoLeanOnFenceIE() {
  isFollowingPlayerToPerformAction = true;
  co_await hv::WaitSeconds(kFenceSetOffWait);
  if (!isFollowingPlayer || !isFollowingPlayerToPerformAction) {
    isFollowingPlayerToPerformAction = false;
    co_return;
  }
  AIStop(false);
  if (thisAI) thisAI->setDestination(looseFenceLocation);
  auto near = [this] { return (transform().position() - looseFenceLocation).sqrLength() < kFenceArrivalSqr; };
  auto over = [this, near] { return near() || !isFollowingPlayer || !isFollowingPlayerToPerformAction || isDead; };
  co_await hv::WaitUntil(over);
  if (!near() || isDead) {
    isFollowingPlayerToPerformAction = false;
    co_return;
  }
  GameServices::of(engine()).conversation->removeCircleOnNpcFollow(*this);
  ForgetDestroyedParts();
  if (thisAI) thisAI->setAgentEnabled(false);
  isDisabled = true;
  disableVision = true;
  // The fence's own place for the lean, as its scene lays it out.
  LooseFence* fence = looseFenceRef.live();
  if (hv::GameObject* place = fence ? fence->npcLeanPlace.live() : nullptr)
    transform().setPositionAndRotation(place->transform().position(), place->transform().rotation());
  if (anim) anim->crossFade(kLeanOnFenceState, kCrossFadeTime);
  co_await hv::WaitSeconds(kFenceGivesWayWait);
  if (LooseFence* f = looseFenceRef.live()) f->OnFenceFall();
  if (anim) anim->crossFade(kFallFromFenceState, kCrossFadeTime);
  // The fall takes the NPC out through the gap, over the roof's edge, where the body drops.
  const double fallStart = engine().time().time;
  const hv::Vec3 leanAt = transform().position();
  const hv::Vec3 out = transform().forward();
  while (engine().time().time - fallStart < kFenceFallWait) {
    co_await hv::NextFrame();
    const float t = static_cast<float>(std::min(1.0, (engine().time().time - fallStart) / kFenceFallWait));
    transform().setPosition(leanAt + out * (kFenceFallOut * t));
  }
  Die();
  isFollowingPlayerToPerformAction = false;
}
