// Three students end in front of the player in the front yard: one is killed and falls as a
// ragdoll, one is knocked out and sleeps, one smoker is doused with gasoline and burns down to
// a charred body. Every body is evidence, and only the two deaths are on the dead list.
#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"

namespace {

using namespace scenariokit;

constexpr float kAhead = 3.0f;

// The students nearest the player, so the three come from the crowd around the gate.
std::vector<Interactable*> nearestStudents(GameScript& hub, const hv::Vec3& at, std::size_t count) {
  std::vector<Interactable*> found;
  for (auto& r : hub.listofnpcs)
    if (Interactable* n = r.live(); n && !n->isATeacher && !n->hasEnded()) found.push_back(n);
  std::sort(found.begin(), found.end(), [&](Interactable* a, Interactable* b) {
    return hv::Vec3::distance(a->transform().position(), at) < hv::Vec3::distance(b->transform().position(), at);
  });
  if (found.size() > count) found.resize(count);
  return found;
}

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);
  GameScript* hub = GameScript::Singleton(e);
  hv::GameObject* me = player(e);
  const hv::Vec3 ahead = hv::Vec3{me->transform().forward().x, 0, me->transform().forward().z}.normalized();
  const hv::Vec3 left{-ahead.z, 0, ahead.x};
  const hv::Vec3 base = me->transform().position() + ahead * kAhead;

  s->expect("three students near the player");
  std::vector<Interactable*> three = hub ? nearestStudents(*hub, me->transform().position(), 3) : std::vector<Interactable*>{};
  if (three.size() < 3) {
    s->fail(fmt::format("only {} students in the school", three.size()));
    co_return;
  }
  // Fixture: each student stands where the camera sees it and meets its end there, until the
  // attacks and the gas can bring these endings about in play.
  // Beside the player's back, where the camera looks past it: the killed one on the left, the
  // knocked-out one on the right, the smoker farther on, tall enough to show over the player.
  const hv::Vec3 spots[3] = {base + left * 1.8f, base - left * 1.5f - ahead * 0.4f, base + ahead * 1.5f + left * 0.9f};
  for (int i = 0; i < 3; ++i) {
    three[i]->transform().setPosition(spots[i]);
    three[i]->transform().setForward(left * (i == 1 ? -1.0f : 1.0f));
  }
  hv::Ref<Interactable> smoker = three[2]->self<Interactable>();
  three[0]->Die();
  three[1]->Incapacitate();
  smoker->isSmoking = true;
  smoker->OnGettingPouredWithGasoline();
  const bool caughtFire = smoker->isBeingKilled;

  s->expect("the smoker to burn down");
  co_await hv::WaitSeconds(Interactable::kBurnSeconds + 1.0);
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  std::string states;
  int bodies = 0;
  if (registry)
    for (auto& b : registry->corpsesOnTerritory)
      if (CorpsePropertiesScript* c = b.live()) {
        states += (states.empty() ? "" : ",") + std::to_string(static_cast<int>(c->bodyState));
        ++bodies;
      }
  s->setField("bodies", std::to_string(bodies));
  s->setField("body_states", states);
  s->setField("caught_fire", caughtFire ? "1" : "0");
  if (bodies == 3 && caughtFire && !smoker.alive() && hub->deadStudents.size() == 2) s->pass();
  else s->fail(fmt::format("{} bodies, {} dead", bodies, hub->deadStudents.size()));
}

}  // namespace

HV_REGISTER_SCENARIO(npcEndings, "npc-endings",
                     "three students end in front of the player: a ragdoll, a sleeping body and one that burns down", 120,
                     [](hv::Scenario& s) { return play(&s); });
