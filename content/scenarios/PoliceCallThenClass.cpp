// A police call puts the arrival countdown on the HUD from 03:00; the player then sits down for
// class with the police on their way: the countdown stops, the after-classes screen darkens with
// its first text, three presses of the gamepad's A reveal the others, and the fourth lets the
// police in, once.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/AfterClassesScreen.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Text.h"

namespace {

using namespace scenariokit;

constexpr double kWatchCountdown = 3.0;
constexpr int kMostPresses = 8;

// `letPoliceIn` false stops with the four texts on the screen, for a look at it.
hv::Routine play(hv::Scenario* s, bool letPoliceIn) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);
  GameScript* hub = GameScript::Singleton(e);
  PoliceArrivalTimerScript* timer = PoliceArrivalTimerScript::Singleton(e);
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  AfterClassesScreen* screen = e.findObjectOfType<AfterClassesScreen>(true);
  if (!hub || !timer || !registry || !screen || !timer->timerText.get()) {
    s->fail("the school lacks its hub, countdown, police or after-classes screen");
    co_return;
  }
  // Fixture: the call a teacher makes on a witness's report.
  hub->CallPolice();
  s->setField("countdown", timer->timerText->text());
  co_await hv::WaitSeconds(kWatchCountdown + 0.05);
  s->setField("countdown_later", timer->timerText->text());

  // Fixture: what attending class with evidence about does, until the desks reach the class hook.
  hub->SetPoliceInvestigating(true);
  hub->FreezeAllNPCS();
  hub->ResetPoliceTimer();
  screen->Initialize(hub->LocString("DangerFoundOnClassAttendedCorpse"), hub->LocString("DangerFoundOnClassAttended2"),
                     hub->LocString("DangerFoundOnClassAttended3"), hub->LocString("DangerFoundOnClassAttended4"));
  hv::Ref<AfterClassesScreen> ref(screen);
  int presses = 0;
  hv::RoutineHandle through = s->startRoutine(pressThroughAfterClasses(s, ref, !letPoliceIn, &presses, kMostPresses));
  co_await through;
  s->setField("presses", std::to_string(presses));
  s->setField("countdown_running", timer->IsRunning() ? "1" : "0");
  s->setField("investigated", registry->HasInvestigated() ? "1" : "0");
  const int wanted = letPoliceIn ? 4 : 3;
  if (registry->HasInvestigated() == letPoliceIn && presses == wanted && !timer->IsRunning()) s->pass();
  else s->fail(fmt::format("{} presses, investigated {}", presses, registry->HasInvestigated()));
}

}  // namespace

HV_REGISTER_SCENARIO(policeCallThenClass, "police-call-then-class",
                     "a police call shows the countdown from 03:00; attending class stops it, the after-classes screen "
                     "takes four presses of the gamepad's A and lets the police in",
                     120, [](hv::Scenario& s) { return play(&s, true); });
HV_REGISTER_SCENARIO(policeCallThenClassTexts, "police-call-then-class-texts",
                     "as police-call-then-class, ending with the after-classes screen's four texts shown", 120,
                     [](hv::Scenario& s) { return play(&s, false); });
