#pragma once
// What every body carries on its root: whose it is, whether it lies in a locker and what state
// it was left in. Also the record that stands for a body once it is no longer in the world.
#include <string>
#include <utility>

#include "platform/core/Component.h"

struct HiddenInLocker {
  bool isHidden = false;
  int lockerID = 0;
  bool operator==(const HiddenInLocker&) const = default;
};

class CorpsePropertiesScript : public hv::Component {
 public:
  // Stored as these numbers in saves. A corpse is a body in any state but Tranquilized, which
  // is an unconscious person; nothing ever sets Suicide.
  enum class BodyState {
    None = 0,
    Tranquilized = 1,
    Dead = 2,
    PushedFromWindow = 3,
    Suicide = 4,
    Apprehended = 5,
    Burned = 6,
    Poisoned = 7
  };

  std::string victimName;
  HiddenInLocker lockerStruct;
  BodyState bodyState = BodyState::None;

  // Into a spot where the police still look: the body leaves the scene's list for the hidden one.
  void OnGettingHidden();
  // Into a spot that keeps its own record or that nobody searches: the body just leaves the list.
  void OnGettingHiddenUnreachablePlace();
};

// A body that is no longer an object in the world; copied by value and saved.
struct HiddenCorpse {
  std::string victimName;
  CorpsePropertiesScript::BodyState bodyState = CorpsePropertiesScript::BodyState::None;
  HiddenCorpse() = default;
  HiddenCorpse(std::string name, CorpsePropertiesScript::BodyState state)
      : victimName(std::move(name)), bodyState(state) {}
  bool operator==(const HiddenCorpse&) const = default;
};
