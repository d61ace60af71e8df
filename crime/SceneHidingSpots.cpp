/*
 * Answers the day's end from the scene as loaded at the moment of the call.
 */
#include "crime/SceneHidingSpots.h"

#include "crime/KidnappingBoxScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "platform/core/Engine.h"

std::string SceneHidingSpots::kidnappingBoxVictim() {
  const KidnappingBoxScript* box = KidnappingBoxScript::Singleton(engine_);
  return box ? box->GetVictim() : std::string();
}

bool SceneHidingSpots::isSewerOpen() {
  const PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(engine_);
  const Sewer* sewer = registry ? registry->sewerScript.live() : nullptr;
  // Reached without a registry as well as when its sewer reference is not live, so the answer does
  // not depend on the registry.
  if (!sewer) sewer = engine_.findObjectOfType<Sewer>(true);
  return sewer && sewer->isSewerOpen;
}
