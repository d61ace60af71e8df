// Errands other parts of the game send an NPC on besides its schedule: keeping to a place for a
// secondary action (the tennis-table appointment) and standing about with the phone. They only
// set the flags the schedule runner waits on.
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Routine.h"

void Interactable::GoToTennisTables(hv::Vec3 place) {
  isInvolvedInSecondaryAction = true;
  startRoutine(GoToPlaceSecondaryActionIE(place));
}

hv::Routine Interactable::GoToPlaceSecondaryActionIE(hv::Vec3 place) {
  auto held = [this] { return isTalkingWithPlayer || isFollowingPlayer || isSpooked || isDistracted; };
  auto released = [held] { return !held(); };
  while (isInvolvedInSecondaryAction) {
    const bool there = hv::Vec3::distance(transform().position(), place) <= kSecondaryPlaceReach;
    if (held()) {
      co_await hv::WaitUntil(released);
      continue;
    }
    if (!there) {
      ForgetDestroyedParts();
      if (thisAI) thisAI->setDestination(place);
      co_await hv::WaitSeconds(kSecondaryWalkSeconds);
      continue;
    }
    if (currentPath && currentPath->isSmoking) {
      isSmoking = true;
      DrawCigarInHands(true);
      if (anim) anim->crossFade(kSmokeState, kCrossFadeTime);
    }
    auto leaves = [this, place, held] {
      return hv::Vec3::distance(transform().position(), place) > kSecondaryPlaceReach || held() || !isInvolvedInSecondaryAction;
    };
    co_await hv::WaitUntil(leaves);
  }
}

void Interactable::StandStillUsePhone() { startRoutine(StandStillUsePhoneIE()); }

hv::Routine Interactable::StandStillUsePhoneIE() {
  isContributingInCutscene = false;
  auto occupied = [this] { return IsNPCInterruptedAnyWayPossible(); };
  auto free = [this] { return !IsNPCInterruptedAnyWayPossible(); };
  for (;;) {
    if (isBeingKilled || isContributingInCutscene) co_return;
    co_await hv::WaitUntil(free);
    if (isContributingInCutscene) co_return;
    DrawPhone(true);
    ForgetDestroyedParts();
    if (anim) anim->crossFade(kUsingPhoneStandingState, kCrossFadeTime);
    co_await hv::WaitUntil(occupied);
  }
}
