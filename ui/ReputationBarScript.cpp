#include "ui/ReputationBarScript.h"

#include "core/SceneSingleton.h"
#include "platform/core/Engine.h"

ReputationBarScript* ReputationBarScript::Singleton(hv::Engine& e) {
  return SceneSingletons::of<ReputationBarScript>(e, true);
}

void ReputationBarScript::SetReputation(int toSet) {
  m_reputation = static_cast<float>(toSet);
  constantReputation = m_reputation;
}

void ReputationBarScript::RaiseReputation(int toAdd) {
  m_reputation += static_cast<float>(toAdd);
  UpdateConstantReputation();
}

void ReputationBarScript::LowerReputation(int toSubtract) {
  m_reputation -= static_cast<float>(toSubtract);
  UpdateConstantReputation();
}

void ReputationBarScript::RaiseDynamicReputation(int toAdd) { m_reputation += static_cast<float>(toAdd); }

void ReputationBarScript::LowerDynamicReputation(int toSubtract) { m_reputation -= static_cast<float>(toSubtract); }

void ReputationBarScript::UpdateConstantReputation() { constantReputation = m_reputation; }

ReputationData ReputationBarScript::GetReputationData() const {
  return {static_cast<int>(constantReputation), static_cast<int>(m_reputation)};
}

void SceneHud::setReputation(int reputation) {
  if (auto* bar = ReputationBarScript::Singleton(engine_)) bar->SetReputation(reputation);
}
