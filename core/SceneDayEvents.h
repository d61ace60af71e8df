#pragma once
// The day's events the loaded scene's hub answers: the bed at home, the class attended at the
// player's desk and the police gone without an arrest.
// Without a hub (a test world, the menu) they do nothing.
#include "core/GameServices.h"

namespace hv {
class Engine;
}

class SceneDayEvents : public DayEvents {
 public:
  explicit SceneDayEvents(hv::Engine& e) : engine_(e) {}
  void onSleepTrigger() override;
  void onAttendingToClass() override;
  void afterPoliceInvestigationNotExposed() override;

 private:
  hv::Engine& engine_;
};
