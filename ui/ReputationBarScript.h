#pragma once
// The player's reputation in a school scene: the committed value and the live one, which runs
// ahead of it as the day's events add and take points and is committed at class attendance
// and at the end of the day. The bar that draws both pointers reads these values.
#include "core/GameServices.h"
#include "core/RunRecords.h"
#include "platform/core/Component.h"

class ReputationBarScript : public hv::Component {
 public:
  float constantReputation = 0;

  // The loaded scene's holder; none outside the school.
  static ReputationBarScript* Singleton(hv::Engine& e);

  // The live value. Setting it moves the live value only, as a loaded day does.
  float Reputation() const { return m_reputation; }
  void Reputation(float value) { m_reputation = value; }

  // Both values at once: the start of a school day and the developer console.
  void SetReputation(int toSet);
  // Changes the live value and commits it at once.
  void RaiseReputation(int toAdd);
  void LowerReputation(int toSubtract);
  // Changes the live value only; it stands until the next commit.
  void RaiseDynamicReputation(int toAdd);
  void LowerDynamicReputation(int toSubtract);
  void UpdateConstantReputation();

  // Both values as the cross-scene state and the saves carry them: whole points, cut toward
  // zero (-12.7 is -12).
  ReputationData GetReputationData() const;

 private:
  float m_reputation = 0;
};

// The school HUD's reputation, served by the loaded scene's holder; the scenes without one
// (the home, the town) show none.
class SceneHud : public SchoolHud {
 public:
  explicit SceneHud(hv::Engine& e) : engine_(e) {}
  void setReputation(int reputation) override;

 private:
  hv::Engine& engine_;
};
