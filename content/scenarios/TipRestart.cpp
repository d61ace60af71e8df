// An arrest tip stops the school day; the player moves to its button with the keyboard and
// presses it, and the day starts again at 8:00.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/Button.h"
#include "ui/TipScript.h"

namespace {

using namespace scenariokit;

// Well into the morning, so that a day started afresh at 8:00 is told apart from one that went on.
constexpr int kArrestHour = 9, kArrestMinute = 30;

bool tipShowing(const TipScript* tip) { return tip && tip->isOnScreen && tip->gameObject().activeInHierarchy(); }

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  hv::Ref<GameScript> firstDay(hub);
  clock(e)->SetTimeManually(kArrestHour, kArrestMinute);
  s->expect("the clock to move on to the fixture's time");
  auto moved = [&e] { return clock(e) && clock(e)->worldTime >= kArrestHour * 100 + kArrestMinute; };
  co_await hv::WaitUntil(moved);

  // The arrest, as a teacher who caught the player makes it: the tip with the restart task.
  TipScript* tip = hub->tipScript.live();
  if (!tip) {
    s->fail("the school has no tip window");
    co_return;
  }
  hub->OnArrest(true);
  s->expect("the arrest tip on screen");
  hv::Ref<TipScript> tipRef(tip);
  auto shown = [tipRef] { return tipShowing(tipRef.live()); };
  co_await hv::WaitUntil(shown);
  int tips = 1;
  s->setField("tips", std::to_string(tips));

  // The arrow keys walk to the window's button (outlined once chosen); Enter presses it.
  hv::Button* button = tip->tipButton.get();
  hv::RoutineHandle again = s->startRoutine(restartFromTip(s, hv::Ref<hv::GameObject>(button ? &button->gameObject() : nullptr), firstDay));
  co_await again;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  s->setField("day", std::to_string(handler ? handler->dayCount : -1));
  // A tip still up in the new day would be a second one the player has to answer.
  TipScript* fresh = GameScript::Singleton(e)->tipScript.live();
  if (tipShowing(fresh)) s->setField("tips", std::to_string(tips + 1));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(tipRestart, "tip-restart",
                     "an arrest tip arrives; the player chooses its button with the arrow keys and presses Enter; the day restarts at 8:00",
                     120, [](hv::Scenario& s) { return play(&s); });
