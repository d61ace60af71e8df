#pragma once
// The kitchen on the first day: walking in unarmed while the guest is alive sits the player
// down with her, and the first-day cutscene plays once.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class GameScript;

class FirstDayKitchenTrigger : public hv::Component {
 public:
  static inline const std::string kTemplatePath = "Props/FirstDayKitchenTrigger";
  // Where the trigger stands in the home's kitchen.
  static inline const std::string kPlace = "Home/House/Kitchen/FirstDayTriggerPlace";
  hv::Ref<GameScript> GameCore;
  bool played = false;

  void start() override;
  void onTriggerEnter(hv::Collider& other) override;
};
