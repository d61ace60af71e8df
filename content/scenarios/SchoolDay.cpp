// The school day moved on as a player moves it: sitting down at the own desk for class, and
// walking out of the exit at the end of the day into the summary. Each run ends with its screen
// up, so a screenshot shows it.
#include <fmt/format.h>

#include <string>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "ui/ConclusionPanel.h"

namespace {

using namespace scenariokit;

// Game seconds left after the clock is set by hand, before the desk or the exit is looked up.
constexpr double kSettleSeconds = 4.5;
// The longest the interaction key is held before the attempt to sit down counts as failed.
constexpr double kMostHoldSeconds = 2.5;

// Pads to four digits, so 900 becomes "0900" and 1530 stays "1530".
std::string hhmm(int worldTime) { return fmt::format("{:04d}", worldTime); }

// Sets the clock to class time, walks the player to the desk, holds the interaction key until
// seated, then reads the results off the class screen. The hub and hands are fetched once and
// kept, as the whole run stays within one day.
hv::Routine attendClass(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  clock(e)->SetTimeManually(9, 0);
  co_await hv::WaitSeconds(kSettleSeconds);
  hv::GameObject* desk = e.findWithTag("PlayerDesk");
  if (!desk) {
    s->fail("the played character has no desk");
    co_return;
  }
  // Fixture: the player stands in the classroom's aisle, two steps behind the own chair.
  placePlayer(e, desk->transform().position() - desk->transform().forward() * 2.0f, desk->transform().forward());
  co_await hv::NextFrame();
  s->expect("the player reaching the own desk");
  InteractionScript* h = hands(e);
  hv::Ref<hv::GameObject> deskRef = desk->ref();
  // Starts about 2 m from the desk and ends at 0.7 m, or sooner if the desk is already the closest
  // thing to interact with, since that is what the key will act on.
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, deskRef, 0.7f, [h, deskRef] { return h && h->ClosestInteractableTransform() == deskRef.get(); }));
  co_await walk;
  // The first period's last minutes, however long the walk took.
  clock(e)->SetTime(9, 0);
  s->expect("holding the interaction key sitting the player down");
  devices(e).setKey(hv::Key::Q, true);
  // Counted in unscaled time, so a change in the game's speed does not move the deadline: begun at
  // 100.0, it gives up after 102.5.
  const double until = e.time().unscaledTime + kMostHoldSeconds;
  // Ends on success and on timeout alike, so the key is let go in both cases before the result is
  // judged below.
  auto seatedOrGivenUp = [h, &e, until] { return (h && h->attendingClasses) || e.time().unscaledTime > until; };
  co_await hv::WaitUntil(seatedOrGivenUp);
  devices(e).setKey(hv::Key::Q, false);
  if (!h->attendingClasses) {
    s->fail("the class did not start");
    co_return;
  }
  s->expect("the class screen's results");
  hv::Ref<ConclusionPanel> panel(hub->conclusion.live());
  // Waits for the text itself, because a live panel may not have its results filled in yet.
  auto resultsShown = [panel] { return panel.live() && panel->resultsText.live() && !panel->resultsText->text().empty(); };
  co_await hv::WaitUntil(resultsShown);
  // Read as soon as the results are up, before the fade wait, so the field does not take in that
  // delay.
  s->setField("class_clock", hhmm(clock(e)->worldTime));
  // Lets the fade finish with 0.2 s to spare, so the run ends with the screen fully shown.
  co_await hv::WaitRealSeconds(ConclusionPanel::kFadeSeconds + 0.2);
  s->setField("class", "1");
  // Compared with the localised string, so the check does not depend on the language in use. Every
  // other result is reported as "other".
  s->setField("results", panel->resultsText->text() == hub->LocString("Everyone studied") ? "everyone" : "other");
  s->pass();
}

// Opens the way home, walks the player to the exit and waits for the summary, then reports its
// buttons and what the day committed.
hv::Routine leaveSchool(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  GameScript* hub = GameScript::Singleton(e);
  // Fixture: the end of classes, when the clock opens the way out.
  clock(e)->SetTimeManually(15, 30);
  hub->ActivateGoHomePanel();
  co_await hv::WaitSeconds(kSettleSeconds);
  hv::Ref<hv::GameObject> exit = hub->goToHomeDoor;
  if (!exit.live()) {
    s->fail("the school has no exit");
    co_return;
  }
  s->expect("the player walking out of the exit");
  // The player may count as having left before coming within 0.5 m of the door, so that also ends
  // the walk.
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, exit, 0.5f, [hub] { return hub->LeftSchool(); }));
  co_await walk;
  auto left = [hub] { return hub->LeftSchool(); };
  // The walk can also end by distance alone, so leaving is waited for on its own before the
  // summary is expected.
  co_await hv::WaitUntil(left);
  s->expect("the summary's button");
  hv::Ref<ConclusionPanel> panel(hub->conclusion.live());
  // The third button is taken as the sign that the summary is up; the other two may stay hidden
  // and are only reported.
  auto buttonShown = [panel] { return panel.live() && panel->finalButton3.live() && panel->finalButton3->activeSelf(); };
  co_await hv::WaitUntil(buttonShown);
  co_await hv::WaitRealSeconds(ConclusionPanel::kFadeSeconds + 0.2);
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  s->setField("summary", "1");
  // One digit for each button in order, so "001" means only the third is active.
  s->setField("buttons", fmt::format("{}{}{}", panel->finalButton1->activeSelf() ? 1 : 0, panel->finalButton2->activeSelf() ? 1 : 0,
                                     panel->finalButton3->activeSelf() ? 1 : 0));
  s->setField("day_committed", hub->dayCommitted ? "1" : "0");
  // A dash means there was no handler to ask, which keeps that case apart from a true count of 0.
  s->setField("committed_dead", handler ? std::to_string(handler->deadstudentsList.size()) : "-");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(attendClassScenario, "attend-class",
                     "at 9:00 the player walks to the own desk and holds the interaction key: the class screen shows", 120,
                     [](hv::Scenario& s) { return attendClass(&s); });
HV_REGISTER_SCENARIO(leaveSchoolScenario, "leave-school",
                     "at the end of classes the player walks out of the exit: the day is committed and the summary offers the way home",
                     120, [](hv::Scenario& s) { return leaveSchool(&s); });
