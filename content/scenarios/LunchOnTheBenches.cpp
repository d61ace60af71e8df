// Lunch on the benches: students sit down on the yard's benches with their lunch boxes in hand
// and chopsticks in the other, eating. The player walks up to the bench of the first student seen
// eating; the run ends facing it, so a screenshot shows the lunch in hand.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/PlaceToSit.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "player/BentoScript.h"

namespace {

using namespace scenariokit;

// Where the player ends: in front of the eater, facing it.
constexpr float kStartAhead = 6.0f;
constexpr float kStopAhead = 2.6f;

Interactable* eating(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub) return nullptr;
  for (const auto& r : hub->listofnpcs)
    if (Interactable* n = r.live(); n && n->isSitting && n->bentoHeld && n->placeTaken.alive() && n->bentoScript.alive() &&
                                    n->CheckIfActivePathEquals(Schedule::TypeOfEvent::SitAtPublicSeat))
      return n;
  return nullptr;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(12, 0);

  s->expect("a student eating on a bench");
  auto found = [&e] { return eating(e) != nullptr; };
  co_await hv::WaitUntil(found);
  hv::Ref<Interactable> eater = eating(e)->self<Interactable>();
  s->setField("eater", fmt::format("\"{}\"", eater->npc ? eater->npc->npcName : eater->gameObject().name()));
  const hv::Transform& place = eater->placeTaken->transform();
  hv::Vec3 front = place.forward();
  front.y = 0;
  front = front.normalized();
  hv::Vec3 at = place.position();
  at.y = 0;
  // Fixture: the player comes out onto the yard in front of the bench.
  placePlayer(e, at + front * kStartAhead, front * -1.0f);
  co_await hv::NextFrame();

  s->expect("the player walking up to the bench");
  hv::GameObject* mark = e.createObject("BenchViewPoint");
  mark->transform().setPosition(at + front * kStopAhead);
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, mark->ref(), 0.3f));
  co_await walk;
  e.destroy(mark);
  if (!eater.alive()) {
    s->fail("the student is gone");
    co_return;
  }
  BentoScript* box = eater->bentoScript.live();
  s->setField("sitting", eater->isSitting ? "1" : "0");
  s->setField("lunch_in_hand", box && box->gameObject().activeInHierarchy() && box->transform().parent() ? "1" : "0");
  s->setField("sticks", eater->bentoSticksGameObject.alive() && eater->bentoSticksGameObject->activeInHierarchy() ? "1" : "0");
  s->setField("pose", eater->anim ? eater->anim->currentState() : "none");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(lunchOnTheBenches, "lunch-on-the-benches",
                     "at lunch students eat on the benches with their lunch boxes in hand; walk up to one", 180,
                     [](hv::Scenario& s) { return play(&s); });
