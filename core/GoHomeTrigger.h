#pragma once
// The school's way out for the player, opened at the end of classes: walking into it ends the
// school day.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class GameScript;

class GoHomeTrigger : public hv::Component {
 public:
  hv::Ref<GameScript> GameCore;

  void onTriggerEnter(hv::Collider& other) override;
};
