/*
 * Swings the door and hands over the body inside.
 */
#include "crime/Locker.h"

#include "crime/LockerHidingSpot.h"
#include "platform/anim/ClipPlayer.h"

void Locker::OnInteraction() {
  LockerHidingSpot* spot = lockerHidingSpot.live();
  // A spot with room left counts as empty, so the door stays as it is.
  if (!spot || spot->CanHideABody()) return;
  ToggleOpenState();
  spot->RemoveBodyFromLocker();
}

void Locker::ToggleOpenState() {
  if (hv::ClipPlayer* clips = anim.live()) clips->play(openState ? kCloseClip : kOpenClip);
  openState = !openState;
}
