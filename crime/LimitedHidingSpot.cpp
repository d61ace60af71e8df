#include "crime/LimitedHidingSpot.h"

#include "crime/PoliceInvestigationScript.h"
#include "player/InteractionScript.h"

bool LimitedHidingSpot::TryToHideBody() {
  InteractionScript* hands = PullingHands();
  if (!hands || !CanHideABody()) return false;
  CorpsePropertiesScript* body = hands->GetCurrentPulledCorpse();
  // The body object is only destroyed at the end of the frame, so its record is still there to
  // move to the hidden list once it has left the hand.
  if (!hands->HideCorpse()) return false;
  corpseCount++;
  bodiesInside.emplace_back(body->victimName, body->bodyState);
  body->OnGettingHidden();
  return true;
}

bool LimitedHidingSpot::SetBodyFromSave(const HiddenCorpse& body) {
  if (!CanHideABody()) return false;
  corpseCount++;
  bodiesInside.push_back(body);
  if (auto* registry = PoliceInvestigationScript::Singleton(engine())) registry->hiddenCorpsesOnTerritory.push_back(body);
  return true;
}
