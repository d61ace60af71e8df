#include "crime/KidnappingBox.h"

#include "crime/CorpsePropertiesScript.h"
#include "player/InteractionScript.h"

bool KidnappingBox::TryToHideBody() {
  InteractionScript* hands = PullingHands();
  if (!hands || !CanHideABody()) return false;
  CorpsePropertiesScript* body = hands->GetCurrentPulledCorpse();
  if (!hands->HideCorpse()) return false;
  corpseCount++;
  body->OnGettingHiddenUnreachablePlace();
  return true;
}
