#include "ui/ReputationBarScript.h"

#include "platform/core/Engine.h"

namespace {
hv::Ref<ReputationBarScript> reputationBarSingleton;
}

ReputationBarScript* ReputationBarScript::Singleton() {
  if (auto* r = reputationBarSingleton.live(); r && !r->destroyPending()) return r;
  hv::Engine* e = hv::Engine::currentOrNull();
  if (!e) return nullptr;
  auto* found = e->findObjectOfType<ReputationBarScript>(true);
  reputationBarSingleton = hv::Ref<ReputationBarScript>(found);
  return found;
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
