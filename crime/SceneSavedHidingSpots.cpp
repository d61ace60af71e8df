/*
 * Turns the bodies in limited hiding spots into plain save records and puts them back on load, and
 * places a body in a locker by its number. A limited spot is known only by its position in the
 * scene search, so saving and restoring must use the same search.
 */
#include "crime/SceneSavedHidingSpots.h"

#include "crime/CorpsePropertiesScript.h"
#include "crime/LimitedHidingSpot.h"
#include "crime/LockerHidingSpot.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

std::vector<LimitedSpotBody> SceneSavedHidingSpots::limitedSpotBodies() {
  std::vector<LimitedSpotBody> r;
  const std::vector<LimitedHidingSpot*> spots = engine_.findObjectsOfType<LimitedHidingSpot>(true);
  // The index saved is the spot's place in the search result: a body in the third spot is saved
  // with 2.
  for (std::size_t i = 0; i < spots.size(); ++i)
    for (const HiddenCorpse& b : spots[i]->bodiesInside)
      r.push_back({b.victimName, static_cast<int>(b.bodyState), static_cast<int>(i)});
  return r;
}

void SceneSavedHidingSpots::restoreLimitedSpotBodies(const std::vector<LimitedSpotBody>& bodies) {
  const std::vector<LimitedHidingSpot*> spots = engine_.findObjectsOfType<LimitedHidingSpot>(true);
  for (const LimitedSpotBody& b : bodies) {
    const HiddenCorpse body(b.victimName, static_cast<CorpsePropertiesScript::BodyState>(b.bodyState));
    // With three spots only 0 to 2 pass. The sign is tested before the cast, which would turn a
    // negative index into a huge one.
    const bool known = b.spotIndex >= 0 && static_cast<std::size_t>(b.spotIndex) < spots.size();
    if (known && spots[static_cast<std::size_t>(b.spotIndex)]->SetBodyFromSave(body)) continue;
    // A school laid out otherwise than the one saved in still hides the body, in the first
    // corner with room; with none it stays a hidden body the police find.
    bool placed = false;
    // Stops at the first spot that accepts, so the body is placed only once.
    for (LimitedHidingSpot* s : spots)
      if ((placed = s->SetBodyFromSave(body))) break;
    if (placed) {
      hv::Log::warning("limited spot {} cannot take the saved body of {}; another corner holds it", b.spotIndex, b.victimName);
      continue;
    }
    hv::Log::warning("no limited spot has room for the saved body of {}; it is only a hidden body now", b.victimName);
    if (auto* registry = PoliceInvestigationScript::Singleton(engine_)) registry->hiddenCorpsesOnTerritory.push_back(body);
  }
}

bool SceneSavedHidingSpots::putBodyInLocker(int lockerID, CorpsePropertiesScript& body) {
  // A locker with the right number that is full or cannot take a body is passed over; false tells
  // the caller the body was not placed.
  for (LockerHidingSpot* l : engine_.findObjectsOfType<LockerHidingSpot>(true))
    if (l->lockerID == lockerID && l->CanHideABody() && !l->HoldsABody()) {
      l->SetBodyManually(body.gameObject());
      return true;
    }
  return false;
}
