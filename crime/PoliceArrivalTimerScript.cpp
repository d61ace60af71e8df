/*
 * Counts down to the police's arrival in a routine that refreshes the HUD each second and then has
 * the scene's hub start the investigation. ScenePolice forwards the game's police calls to the
 * timer and the registry, looking them up anew on each call instead of keeping pointers into a
 * scene.
 */
#include "crime/PoliceArrivalTimerScript.h"

#include <fmt/format.h>

#include "core/GameScript.h"
#include "core/SceneSingleton.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

PoliceArrivalTimerScript* PoliceArrivalTimerScript::Singleton(hv::Engine& e) {
  return SceneSingletons::of<PoliceArrivalTimerScript>(e, true);
}

// Minutes are not folded into hours: 125 gives "02:05" and 3600 gives "60:00".
std::string PoliceArrivalTimerScript::FormatTime(int seconds) { return fmt::format("{:02}:{:02}", seconds / 60, seconds % 60); }

void PoliceArrivalTimerScript::StartTimer(int seconds) {
  StopTimer();
  timer_ = startRoutine(WaitTimer(seconds));
}

void PoliceArrivalTimerScript::StopTimer() {
  if (timer_.running()) stopRoutine(timer_);
  timer_ = {};
}

hv::Routine PoliceArrivalTimerScript::WaitTimer(int seconds) {
  if (hv::GameObject* shown = timerObject.get()) shown->setActive(true);
  // Each second is counted from the start, not from the frame the last one ended in, so the
  // frames' overshoot never adds up and the police come the given scaled seconds after the call.
  const double start = engine().time().time;
  // n is the number shown and tick the seconds gone by. With 3 seconds from time 10, the waits end
  // at 11, 12 and 13 while 3, 2 and 1 are shown. Zero or less skips the loop, and the police
  // arrive without a wait.
  for (int n = seconds, tick = 1; n > 0; --n, ++tick) {
    secondsLeft_ = n;
    if (hv::Text* label = timerText.get()) label->setText(FormatTime(n));
    const double due = start + tick * waitSecond;
    auto secondPassed = [this, due] { return engine().time().time >= due; };
    co_await hv::WaitUntil(secondPassed);
  }
  if (hv::GameObject* shown = timerObject.get()) shown->setActive(false);
  secondsLeft_ = 0;
  // Cleared before the hub is called, so the investigation starts with no countdown on record.
  timer_ = {};
  if (GameScript* hub = GameScript::Singleton(engine())) hub->StartPoliceInvestigation();
  else hv::Log::error("the police arrived but the school has no hub to let them in");
}

void ScenePolice::startTimer(int seconds) {
  if (auto* timer = PoliceArrivalTimerScript::Singleton(engine_)) timer->StartTimer(seconds);
}

void ScenePolice::stopTimer() {
  if (auto* timer = PoliceArrivalTimerScript::Singleton(engine_)) timer->StopTimer();
}

bool ScenePolice::timerRunning() {
  auto* timer = PoliceArrivalTimerScript::Singleton(engine_);
  return timer && timer->IsRunning();
}

void ScenePolice::investigate() {
  if (auto* registry = PoliceInvestigationScript::Singleton(engine_)) registry->Investigate();
}
