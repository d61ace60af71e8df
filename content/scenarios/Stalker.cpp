// A stalker at the morning break. Ilvar Nemby's break is spent keeping the player in view: the
// player stands some way off in the open and the stalker walks up until it has the player in
// a clear view from a few metres, then stands and watches. When the player walks off with the
// movement keys, the stalker loses sight and follows again.
#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using namespace scenariokit;

constexpr const char* kStalker = "Ilvar Nemby";
// The player waits this far from the stalker, and walks this far on to shake it off.
constexpr float kWaitAt = 9.0f;
constexpr float kWalkOff = 9.0f;
constexpr float kStanding = 0.05f;

hv::Routine play(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  clock(e)->SetTimeManually(10, 35);

  s->expect("the stalker's break to begin");
  hv::GameObject* obj = e.find(kStalker);
  Interactable* found = obj ? obj->getComponent<Interactable>() : nullptr;
  if (!found) {
    s->fail(fmt::format("{} is not in the school", kStalker));
    co_return;
  }
  hv::Ref<Interactable> stalker = found->self<Interactable>();
  auto stalking = [stalker] { return !stalker.alive() || stalker->isStalking; };
  co_await hv::WaitUntil(stalking);
  if (!stalker.alive()) co_return;
  s->setField("stalker", fmt::format("\"{}\"", kStalker));

  // Fixture: the player stands in the open some way off, along a line the stalker sees down.
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(e);
  const hv::Vec3 at = stalker->transform().position();
  const hv::LayerMask walls = hv::LayerMask::ofLayer(hv::Layers::kStructure);
  std::optional<hv::Vec3> spot, away;
  for (int i = 0; i < 16 && !spot; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 8.0f;
    const hv::Vec3 way{std::sin(a), 0, std::cos(a)};
    const hv::Vec3 from = at + hv::Vec3{0, 1.0f, 0};
    if (world && world->raycast(from, way, nullptr, kWaitAt + kWalkOff + 1.0f, walls, hv::QueryTriggerInteraction::Collide)) continue;
    spot = at + way * kWaitAt;
    away = at + way * (kWaitAt + kWalkOff);
  }
  if (!spot) {
    s->fail("no open line from the stalker");
    co_return;
  }
  placePlayer(e, *spot, at - *spot);

  s->expect("the stalker to come up and stand watching the player");
  auto watching = [stalker] {
    return !stalker.alive() || (stalker->doesSeeTarget && stalker->thisAI && stalker->thisAI->velocity().length() < kStanding);
  };
  co_await hv::WaitUntil(watching);
  if (!stalker.alive()) co_return;
  hv::GameObject* p = player(e);
  const float distance = hv::Vec3::distance(stalker->transform().position(), p->transform().position());
  s->setField("watched", "1");
  s->setField("watch_distance_within_5", distance <= Interactable::kStalkPlayerDistance + 0.5f ? "1" : "0");
  s->setField("faces_player", stalker->turnToTarget.get() == p ? "1" : "0");

  s->expect("the player walking off with the movement keys");
  hv::GameObject* goal = e.createObject("StalkerWalkOffPoint");
  goal->transform().setPosition(*away);
  hv::Ref<hv::GameObject> goalRef = goal->ref();
  hv::RoutineHandle walk = s->startRoutine(walkTo(s, goalRef, 1.0f));
  co_await walk;

  s->expect("the stalker to lose sight and follow again");
  auto follows = [stalker] { return !stalker.alive() || (!stalker->doesSeeTarget && stalker->thisAI && stalker->thisAI->hasPath()); };
  co_await hv::WaitUntil(follows);
  if (!stalker.alive()) co_return;
  s->setField("followed", "1");
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(stalker, "stalker",
                     "at the morning break a stalker walks up to the player, stands watching from close by, and follows when the player walks off",
                     180, [](hv::Scenario& s) { return play(&s); });
