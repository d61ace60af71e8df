// The staff room is out of bounds: the player walks in from the corridor while the teachers are
// there in the morning, is trespassing while inside, and the responsible adults close by react;
// stepping back out into the corridor ends the trespassing.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/RestrictedAreaScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/InteractionScript.h"

namespace {

using namespace scenariokit;

// In the corridor by the staff room's door, and past its desks where the teachers are.
const hv::Vec3 kCorridor{8.0f, 0.02f, 20.0f};
const hv::Vec3 kDoorway{10.9f, 0.02f, 20.0f};
// Just inside, clear of the first desk.
const hv::Vec3 kAisle{10.9f, 0.02f, 21.5f};
// Between the rows of staff desks.
const hv::Vec3 kInside{19.0f, 0.02f, 21.5f};

int suspicious(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  int n = 0;
  if (hub)
    for (auto& r : hub->listofnpcs)
      if (Interactable* npc = r.live(); npc && npc->isSuspiciousOfPlayer) ++n;
  return n;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);  // past the morning's note

  RestrictedAreaScript* faculty = nullptr;
  for (RestrictedAreaScript* a : e.findObjectsOfType<RestrictedAreaScript>())
    if (a->restictedAreaType == RestrictedAreaScript::RestictedAreaType::Faculty) faculty = a;
  if (!faculty) {
    s->fail("the staff room is not restricted");
    co_return;
  }
  placePlayer(e, kCorridor, {1, 0, 0});
  co_await hv::NextFrame();
  s->setField("trespassing_before", hands(e)->isTrespassing ? "1" : "0");

  s->expect("the player to walk through the staff room's door");
  hv::GameObject* doorway = e.createObject("StaffRoomDoorway");
  doorway->transform().setPosition(kDoorway);
  hv::RoutineHandle toDoor = s->startRoutine(walkTo(s, doorway->ref(), 0.4f));
  co_await toDoor;
  hv::GameObject* aisle = e.createObject("StaffRoomAisle");
  aisle->transform().setPosition(kAisle);
  hv::RoutineHandle toAisle = s->startRoutine(walkTo(s, aisle->ref(), 0.3f));
  co_await toAisle;
  s->setField("trespassing_in_doorway", hands(e)->isTrespassing ? "1" : "0");

  s->expect("the player to walk in among the teachers");
  hv::GameObject* inside = e.createObject("InsideTheStaffRoom");
  inside->transform().setPosition(kInside);
  auto trespassing = [&e] { return hands(e) && hands(e)->isTrespassing; };
  hv::RoutineHandle walkIn = s->startRoutine(walkTo(s, inside->ref(), 0.4f, trespassing));
  co_await walkIn;
  s->setField("trespassing", hands(e)->isTrespassing ? "1" : "0");
  co_await hv::WaitSeconds(0.5);
  s->setField("witnesses", fmt::format("{}", suspicious(e)));

  s->expect("the player to step back out into the corridor");
  hv::GameObject* out = e.createObject("BackInTheCorridor");
  out->transform().setPosition(kAisle);
  auto left = [&e] { return hands(e) && !hands(e)->isTrespassing; };
  hv::RoutineHandle walkOut = s->startRoutine(walkTo(s, out->ref(), 0.4f, left));
  co_await walkOut;
  s->setField("trespassing_after", hands(e)->isTrespassing ? "1" : "0");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(trespassing, "trespassing",
                     "walk into the staff room while the teachers are there: trespassing until back in the corridor", 60,
                     [](hv::Scenario& s) { return play(&s); });
