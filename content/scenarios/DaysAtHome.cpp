// The evening at home as a player meets it: the bed turns the evening into the next morning.
// From a save made at home in the evening, the player stands by the bed and holds the
// interaction key; from a new game, the player leaves school by the exit once classes end,
// takes the summary's way home, walks from the hallway into the bedroom and holds the key at
// the bed. Both wait for the day change to give the player back.
#include <fmt/format.h>

#include <string>
#include <vector>

#include "content/level/FixedPlaces.h"
#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/core/Scene.h"
#include "player/InteractionScript.h"
#include "ui/ConclusionPanel.h"

namespace {

using namespace scenariokit;
namespace P = content::places::GirlRoom;

constexpr double kSettleSeconds = 4.5;
constexpr double kMostHoldSeconds = 3.0;
// The day change takes 7 s; a moment more shows the morning.
constexpr double kAfterSleepSeconds = 8.0;
constexpr float kReach = 0.6f;
// From the hallway through the bedroom's door to the foot of the bed.
const hv::Vec3 kWayToBed[] = {{1.0f, P::kHouseFloorTop, -67.6f}, {1.0f, P::kHouseFloorTop, -69.6f}, {-0.6f, P::kHouseFloorTop, -73.0f}};
const hv::Vec3 kByTheBed{-0.6f, P::kHouseFloorTop, -73.0f};

const char* placeName(GameScript::CurrentPlace p) {
  switch (p) {
    case GameScript::CurrentPlace::HouseMorning: return "HouseMorning";
    case GameScript::CurrentPlace::School: return "School";
    case GameScript::CurrentPlace::HouseEvening: return "HouseEvening";
  }
  return "?";
}

bool homeEntered(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  return e.activeScene().name() == InfoHandlerScript::kHomeScene && hub && hub->enteredBy == "LoadGirlRoomScene" && hands(e);
}

// The place, the day and the ending are the status line's own after a load.
hv::Routine sleep(hv::Scenario* s, bool withDayFields) {
  hv::Engine& e = s->engine();
  s->expect("the evening at home");
  auto entered = [&e] { return homeEntered(e); };
  co_await hv::WaitUntil(entered);
  GameScript* hub = GameScript::Singleton(e);
  hv::Ref<GameScript> home(hub);
  if (hub->currentGamePlace != GameScript::CurrentPlace::HouseEvening) {
    s->fail(fmt::format("the home opened in {}, not in the evening", placeName(hub->currentGamePlace)));
    co_return;
  }
  hv::GameObject* bed = e.find("Home/House/Bedroom/Bed/BedTrigger");
  if (!bed) {
    s->fail("the home has no bed to sleep in");
    co_return;
  }
  hv::Ref<hv::GameObject> bedRef = bed->ref();
  InteractionScript* h = hands(e);
  auto bedInReach = [h, bedRef] { return h->ClosestInteractableTransform() == bedRef.get(); };
  s->expect("the player reaching the bed");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, bedRef, kReach, bedInReach));
  co_await walk;
  if (!bedInReach()) {
    s->fail("the walk ended without the bed in reach");
    co_return;
  }
  s->expect("holding the interaction key at the bed starting the night");
  devices(e).setKey(hv::Key::Q, true);
  const double until = e.time().unscaledTime + kMostHoldSeconds;
  auto asleep = [home, &e, until] {
    return (home.live() && home->currentGamePlace == GameScript::CurrentPlace::HouseMorning) || e.time().unscaledTime > until;
  };
  co_await hv::WaitUntil(asleep);
  devices(e).setKey(hv::Key::Q, false);
  if (!home.live() || home->currentGamePlace != GameScript::CurrentPlace::HouseMorning) {
    s->fail("holding the interaction key at the bed did not end the evening");
    co_return;
  }
  s->expect("the day change giving the player back");
  co_await hv::WaitSeconds(kAfterSleepSeconds);
  if (!home.live() || !h->CanInteract) {
    s->fail("the player has no control after the day change");
    co_return;
  }
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  if (withDayFields) {
    s->setField("place", placeName(home->currentGamePlace));
    s->setField("day", handler ? std::to_string(handler->dayCount) : "-");
    s->setField("ending", home->homeEnding ? "reached" : "none");
  }
  s->setField("banner", home->bannerDayName + "/" + home->bannerDayNumber);
  s->pass();
}

hv::Routine sleepInBed(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  s->expect("the home loaded from the save");
  auto entered = [&e] { return homeEntered(e); };
  co_await hv::WaitUntil(entered);
  // Fixture: the player stands by the foot of the bed, facing it.
  placePlayer(e, kByTheBed, {0, 0, -1});
  co_await hv::NextFrame();
  hv::RoutineHandle night = s->startRoutine(sleep(s, false));
  co_await night;
}

hv::Routine dayToBed(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  hv::RoutineHandle note = s->startRoutine(closeRivalNote(s));
  co_await note;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;
  GameScript* school = GameScript::Singleton(e);
  // Fixture: the end of classes, when the clock opens the way out.
  clock(e)->SetTimeManually(15, 30);
  school->ActivateGoHomePanel();
  co_await hv::WaitSeconds(kSettleSeconds);
  hv::Ref<hv::GameObject> exit = school->goToHomeDoor;
  if (!exit.live()) {
    s->fail("the school has no exit");
    co_return;
  }
  s->expect("the player walking out of the exit");
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, exit, 0.5f, [school] { return school->LeftSchool(); }));
  co_await walk;
  auto left = [school] { return school->LeftSchool(); };
  co_await hv::WaitUntil(left);
  s->expect("the summary's way home");
  hv::Ref<ConclusionPanel> panel(school->conclusion.live());
  auto buttonShown = [panel] { return panel.live() && panel->finalButton3.live() && panel->finalButton3->activeInHierarchy(); };
  co_await hv::WaitUntil(buttonShown);
  co_await hv::WaitRealSeconds(ConclusionPanel::kFadeSeconds + 0.2);
  hv::RoutineHandle press = s->startRoutine(pressButtonWithKeys(s, panel->finalButton3, hv::Key::Tab, "summary's way home"));
  co_await press;
  if (s->outcome() == hv::Scenario::Outcome::Failed) co_return;

  s->expect("the evening at home");
  auto entered = [&e] { return homeEntered(e); };
  co_await hv::WaitUntil(entered);
  co_await hv::WaitSeconds(1.0);
  // Through the hallway and the bedroom's door, as a player finds the way.
  std::vector<hv::GameObject*> marks;
  for (const hv::Vec3& p : kWayToBed) {
    hv::GameObject* m = e.createObject("WayToBed");
    m->transform().setPosition(p);
    marks.push_back(m);
  }
  for (hv::GameObject* m : marks) {
    hv::RoutineHandle step = s->startRoutine(walkTo(s, m->ref(), 0.35f));
    co_await step;
  }
  hv::RoutineHandle night = s->startRoutine(sleep(s, true));
  co_await night;
}

}  // namespace

HV_REGISTER_SCENARIO(sleepInBedScenario, "sleep-in-bed",
                     "from a save made at home in the evening, the player holds the interaction key by the bed: the next "
                     "morning comes with its banner and the player is given back",
                     120, [](hv::Scenario& s) { return sleepInBed(&s); });
HV_REGISTER_SCENARIO(dayToBedScenario, "day-to-bed",
                     "a new game: the player leaves school by the exit after classes, comes home in the evening, walks to "
                     "the bed and sleeps into the next morning",
                     240, [](hv::Scenario& s) { return dayToBed(&s); });
