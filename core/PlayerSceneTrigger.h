#pragma once
// A doorway of the home or the town the player walks through: the town's exit leads home, the
// basement's door back up into the house.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class GameScript;

class PlayerSceneTrigger : public hv::Component {
 public:
  enum class Action { GoBackToHouse, QuitBasement };
  Action action = Action::GoBackToHouse;
  hv::Ref<GameScript> GameCore;

  void onTriggerEnter(hv::Collider& other) override;
};
