#pragma once
// The police's arrival countdown after a call: the HUD shows the time left in whole seconds of
// game time (a pause stops it, skipping time speeds it up), and at zero the police arrive.
#include <string>

#include "core/GameServices.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace hv {
class Engine;
class GameObject;
class Text;
}  // namespace hv

class PoliceArrivalTimerScript : public hv::Component {
 public:
  static inline const std::string kTemplatePath = "UI/PoliceArrivalTimer";
  // The countdown ticks in waits of one scaled second.
  static constexpr double waitSecond = 1.0;

  hv::Ref<hv::GameObject> timerObject;
  hv::Ref<hv::Text> timerText;

  static PoliceArrivalTimerScript* Singleton(hv::Engine& e);

  // A running countdown is stopped first, so there is only ever one.
  void StartTimer(int seconds);
  // The HUD object keeps its last state.
  void StopTimer();
  bool IsRunning() const { return timer_.running(); }
  // Whole seconds still shown on the countdown; -1 when none runs.
  int SecondsLeft() const { return timer_.running() ? secondsLeft_ : -1; }
  // "03:00" for 180.
  static std::string FormatTime(int seconds);

 private:
  hv::Routine WaitTimer(int seconds);
  hv::RoutineHandle timer_;
  int secondsLeft_ = -1;
};

// The game's police port, served by the loaded scene's countdown and investigation; where the
// scene has neither (the home, the town) the police never come.
class ScenePolice : public Police {
 public:
  explicit ScenePolice(hv::Engine& e) : engine_(e) {}
  void startTimer(int seconds) override;
  void stopTimer() override;
  bool timerRunning() override;
  void investigate() override;

 private:
  hv::Engine& engine_;
};
