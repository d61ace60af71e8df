/*
 * Tells the police registry how a hidden body leaves its list; without a registry in the scene
 * nothing happens.
 */
#include "crime/CorpsePropertiesScript.h"

#include "crime/PoliceInvestigationScript.h"

void CorpsePropertiesScript::OnGettingHidden() {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine())) registry->RemoveCorpse(*this);
}

void CorpsePropertiesScript::OnGettingHiddenUnreachablePlace() {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine())) registry->RemoveCorpseIncinerator(*this);
}
