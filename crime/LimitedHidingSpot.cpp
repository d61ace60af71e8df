#include "crime/LimitedHidingSpot.h"

#include "crime/CorpsePropertiesScript.h"
#include "player/InteractionScript.h"

bool LimitedHidingSpot::TryToHideBody() {
  InteractionScript* hands = PullingHands();
  if (!hands || !CanHideABody()) return false;
  CorpsePropertiesScript* body = hands->GetCurrentPulledCorpse();
  // The body object is only destroyed at the end of the frame, so its record is still there to
  // move to the hidden list once it has left the hand.
  if (!hands->HideCorpse()) return false;
  corpseCount++;
  body->OnGettingHidden();
  return true;
}
