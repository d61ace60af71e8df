// A wound bleeds in front of the player in the front yard: its drops lay one pool on the ground
// that grows with every drop after the first, and the pool is evidence the player could report
// and the class-attendance search would find.
#include <fmt/format.h>

#include "content/scenarios/ScenarioKit.h"
#include "core/InGameTime.h"
#include "crime/BloodDropletScript.h"
#include "crime/BloodScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"

namespace {

using namespace scenariokit;

// The wound hangs at a victim's chest height, a little ahead of the player and to the side the
// camera looks past.
constexpr float kAhead = 2.6f;
constexpr float kAside = 1.3f;
constexpr float kHeight = 1.0f;
constexpr int kDrops = 4;

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(8, 5);
  hv::GameObject* me = player(e);
  const hv::Vec3 ahead = hv::Vec3{me->transform().forward().x, 0, me->transform().forward().z}.normalized();
  const hv::Vec3 left{-ahead.z, 0, ahead.x};
  const hv::Vec3 at = me->transform().position() + ahead * kAhead + left * kAside;

  // Fixture: the bleeding a wound leaves, until the kills that make wounds are in the game.
  hv::GameObject* wound = e.createObject("BleedingWound");
  wound->transform().setPosition({at.x, at.y + kHeight, at.z});
  wound->addComponent<BloodDropletScript>();

  s->expect(fmt::format("{} drops to lay one pool and grow it", kDrops));
  co_await hv::WaitSeconds(kDrops * BloodDropletScript::kDripSeconds + 1.5);
  PoliceInvestigationScript* registry = PoliceInvestigationScript::Singleton(e);
  const auto pools = e.findObjectsOfType<BloodScript>();
  s->setField("blood_pools", std::to_string(registry ? registry->bloodPondsOnTerritory.size() : 0));
  s->setField("pools_laid", std::to_string(pools.size()));
  if (!pools.empty()) s->setField("pool_size", fmt::format("{:.1f}", pools.front()->BloodPondScale()));
  s->setField("can_report", registry && registry->CanPlayerReportCrime() ? "1" : "0");
  s->setField("police_called", registry && registry->SearchForDanger().callPolice ? "1" : "0");
  if (pools.size() == 1 && registry && registry->bloodPondsOnTerritory.size() == 1) s->pass();
  else
    s->fail(fmt::format("{} pools laid, {} registered", pools.size(),
                        registry ? registry->bloodPondsOnTerritory.size() : 0));
}

}  // namespace

HV_REGISTER_SCENARIO(bleedingPool, "bleeding-pool",
                     "a wound bleeds in front of the player: one pool grows on the ground and counts as evidence", 120,
                     [](hv::Scenario& s) { return play(&s); });
