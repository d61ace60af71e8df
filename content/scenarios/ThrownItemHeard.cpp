// A thrown knife's landing is a noise. An NPC standing still out on the grounds sees where the
// knife the player throws past it from behind lands, but not the player: it looks puzzled, turns
// to the spot, walks over to look, and goes back to its day. The same throw on the far side of a
// wall from an NPC leaves everyone as they were.
#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "content/scenarios/ScenarioKit.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/DistractingSoundScript.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scenario.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Collider.h"
#include "content/level/LevelKit.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "ui/ReputationBarScript.h"

namespace {

using namespace scenariokit;

constexpr int kKnifeId = 0;
// The player stands this far behind the listener and to its side, out of its sight, and throws
// past it; the knife flies about 5 m.
constexpr float kBehind = 1.0f;
constexpr float kBeside = 1.0f;
constexpr float kFlight = 7.0f;
constexpr float kLanding = 5.5f;  // from the player
constexpr float kArrived = 1.3f;
constexpr float kFacing = 0.9f;  // cosine of the angle within which the listener faces the spot
// Beyond a wall: how far the wall may stand from the listener, and where past it the player stands.
constexpr float kWallWithin = 4.0f;
// The thrown knife's noise reaches 9 m; the listener stands well inside it.
constexpr float kHeardWithin = 8.0f;
// The listener's sight: a sphere of 7.65 m whose centre lies 7.5 m ahead.
constexpr float kVolumeAhead = 7.5f;
constexpr float kVolumeRadius = 7.65f;
constexpr float kSightMargin = 0.5f;
constexpr float kPastTheWall = 1.0f;

const hv::LayerMask kSolid = hv::LayerMask::allBut({hv::Layers::kPlayer, hv::Layers::kNPCSight, hv::Layers::kIgnoreRaycast});

// Standing still and left to itself (between two walks, or at its place).
bool resting(Interactable& n) {
  return !n.IsNPCInterruptedAnyWayPossible() && !n.isSitting && (!n.thisAI || n.thisAI->velocity().length() < 0.05f);
}

// A knife lands hard enough to be heard on the open grounds; the storeys' floors take the blow.
bool onTheGrounds(hv::PhysicsWorld& world, const hv::Vec3& at) {
  hv::RaycastHit hit;
  if (!world.raycast(at + hv::Vec3{0, 0.5f, 0}, {0, -1, 0}, &hit, 1.0f, kSolid, hv::QueryTriggerInteraction::Ignore)) return false;
  return hit.collider && hit.collider->gameObject().compareTag(content::kGroundTag);
}

hv::Vec3 wayAt(int i) {
  const float a = static_cast<float>(i) * 3.14159265f / 8.0f;
  return {std::sin(a), 0, std::cos(a)};
}
hv::Vec3 sideOf(const hv::Vec3& way) { return {way.z, 0, -way.x}; }

// Nothing solid at knee and chest height along `length` from `from`.
bool openFloor(hv::PhysicsWorld& world, const hv::Vec3& from, const hv::Vec3& way, float length) {
  for (float h : {0.3f, 1.2f})
    if (world.raycast(from + hv::Vec3{0, h, 0}, way, nullptr, length, kSolid, hv::QueryTriggerInteraction::Ignore)) return false;
  return true;
}

// Where the player stands and which way it throws.
struct Throw {
  hv::Vec3 from, way;
};

// The listener's sight reaches a sphere ahead of it; the player keeps clear of it by a margin.
bool outOfItsSight(const hv::Vec3& at, const hv::Vec3& facing, const hv::Vec3& player) {
  hv::Vec3 f{facing.x, 0, facing.z};
  const hv::Vec3 centre = at + f.normalized() * kVolumeAhead;
  hv::Vec3 d = player - centre;
  d.y = 0;
  return d.length() > kVolumeRadius + kSightMargin;
}

// Past the listener: from behind it and to its side, the way it faces or near it, over open
// grounds, with the player out of its sight before and after it turns to the landing.
std::optional<Throw> throwPast(hv::PhysicsWorld& world, const hv::Vec3& at, const hv::Vec3& facing) {
  for (float turn : {0.0f, 0.4f, -0.4f, 0.8f, -0.8f}) {
    const hv::Vec3 way = (hv::Quat::euler(0, turn * hv::kRad2Deg, 0) * hv::Vec3{facing.x, 0, facing.z}).normalized();
    for (float sign : {1.0f, -1.0f}) {
      const hv::Vec3 from = at - way * kBehind + sideOf(way) * (kBeside * sign);
      const hv::Vec3 landing = from + way * kLanding;
      if (!outOfItsSight(at, facing, from) || !outOfItsSight(at, landing - at, from)) continue;
      if (openFloor(world, from - way * 0.5f, way, kFlight + 0.5f) && onTheGrounds(world, landing)) return Throw{from, way};
    }
  }
  return std::nullopt;
}

// Out on the grounds on the far side of a wall near the listener, thrown along the wall.
std::optional<Throw> throwBeyondAWall(hv::PhysicsWorld& world, const hv::Vec3& at) {
  const hv::LayerMask walls = hv::LayerMask::ofLayer(hv::Layers::kStructure);
  for (int i = 0; i < 16; ++i) {
    const hv::Vec3 toWall = wayAt(i);
    hv::RaycastHit hit;
    if (!world.raycast(at + hv::Vec3{0, 1.2f, 0}, toWall, &hit, kWallWithin, walls, hv::QueryTriggerInteraction::Ignore)) continue;
    hv::Vec3 from = hit.point + toWall * kPastTheWall;
    from.y = at.y;
    for (float sign : {1.0f, -1.0f}) {
      const hv::Vec3 way = sideOf(toWall) * sign;
      const hv::Vec3 landing = from + way * kLanding;
      if (hv::Vec3::distance(landing, at) > kHeardWithin) continue;
      if (openFloor(world, from - way * 0.5f, way, kFlight) && onTheGrounds(world, from) && onTheGrounds(world, landing))
        return Throw{from, way};
    }
  }
  return std::nullopt;
}

struct Setup {
  hv::Ref<Interactable> listener;
  Throw toss;
};

std::optional<Setup> findSetup(hv::Engine& e, bool beyondAWall) {
  GameScript* hub = GameScript::Singleton(e);
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(e);
  if (!hub || !world) return std::nullopt;
  for (const auto& r : hub->listofnpcs) {
    Interactable* n = r.live();
    if (!n || !resting(*n)) continue;
    const hv::Vec3 at = n->transform().position();
    if (!beyondAWall && !onTheGrounds(*world, at)) continue;
    if (auto t = beyondAWall ? throwBeyondAWall(*world, at) : throwPast(*world, at, n->transform().forward())) return Setup{n->self<Interactable>(), *t};
  }
  return std::nullopt;
}

int reputation(hv::Engine& e) {
  ReputationBarScript* bar = ReputationBarScript::Singleton(e);
  return bar ? static_cast<int>(bar->Reputation()) : 0;
}

// Up to the knife's landing being heard; the listener it was thrown by is handed back.
hv::Routine throwNear(hv::Scenario* s, bool beyondAWall, hv::Ref<Interactable>* listener, hv::Vec3* spot) {
  hv::Engine& e = s->engine();
  hv::RoutineHandle day = s->startRoutine(waitForSchoolDay(s));
  co_await day;
  // From the morning break on, until someone stands still out on the grounds.
  clock(e)->SetTimeManually(9, 26);

  s->expect(beyondAWall ? "an NPC standing still near a wall with open grounds beyond it"
                        : "an NPC standing still on open grounds");
  auto found = [&e, beyondAWall] { return findSetup(e, beyondAWall).has_value(); };
  co_await hv::WaitUntil(found);
  const Setup setup = *findSetup(e, beyondAWall);
  Interactable* npc = setup.listener.live();
  *listener = setup.listener;
  s->setField("listener", fmt::format("\"{}\"", npc->npc ? npc->npc->npcName : npc->gameObject().name()));
  const hv::Vec3 at = npc->transform().position();

  auto tools = ListOfTools::load(e);
  InteractionScript* h = hands(e);
  if (!tools || !tools->byId(kKnifeId) || !h) {
    s->fail("no knife or no hands in the school");
    co_return;
  }
  const Throw* where = &setup.toss;
  // Fixture: the knife in hand and the player where it throws from, facing the throw.
  h->slots[0].tool = tools->byId(kKnifeId);
  h->HighlightSlot(0);
  placePlayer(e, where->from, where->way);
  // Fixture: the other NPCs do not look, so none of them sees the knife in hand and stops the
  // throw with a chase (the witnesses have their own scenarios); the listener hears only.
  if (GameScript* hub = GameScript::Singleton(e))
    for (auto& r : hub->listofnpcs)
      if (Interactable* n = r.live(); n && n != npc) n->disableVision = true;
  co_await hv::NextFrame();

  s->expect("the thrown knife to land and be heard");
  auto* sounds = e.findObjectOfType<DistractingSoundScript>();
  if (!sounds) {
    s->fail("the school has no noise service");
    co_return;
  }
  hv::RoutineHandle throwKey = s->startRoutine(tapKey(s, hv::Key::T));
  co_await throwKey;
  auto landed = [sounds] { return sounds->soundsProduced() > 0; };
  co_await hv::WaitUntil(landed);
  *spot = sounds->lastSound()->origin;
  s->setField("throw", fmt::format("{:.1f}", hv::Vec3::distance(*spot, at)));
}

hv::Routine playHeard(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::Ref<Interactable> listener;
  hv::Vec3 spot;
  hv::RoutineHandle thrown = s->startRoutine(throwNear(s, false, &listener, &spot));
  co_await thrown;
  if (!listener.alive()) co_return;
  s->setField("puzzled", std::to_string(listener->isDistracted ? 1 : 0));
  s->setField("question_mark", std::to_string(listener->questionMarkEffect.alive() ? 1 : 0));

  s->expect("the listener to turn to where the knife landed");
  auto faces = [listener, spot] {
    Interactable* n = listener.live();
    if (!n) return true;
    hv::Vec3 to = spot - n->transform().position();
    to.y = 0;
    return hv::Vec3::dot(n->transform().forward(), to.normalized()) > kFacing;
  };
  co_await hv::WaitUntil(faces);
  s->setField("faced", "1");

  s->expect("the listener to walk over to where the knife landed");
  auto arrived = [listener, spot] {
    Interactable* n = listener.live();
    return !n || !n->isDistracted || hv::Vec3::distance(n->transform().position(), spot) < kArrived;
  };
  co_await hv::WaitUntil(arrived);
  if (!listener.alive()) {
    s->fail("the listener is gone");
    co_return;
  }
  s->setField("walked", std::to_string(hv::Vec3::distance(listener->transform().position(), spot) < kArrived ? 1 : 0));

  s->expect("the listener to go back to what it was doing");
  auto back = [listener] { return !listener.alive() || !listener->isDistracted; };
  co_await hv::WaitUntil(back);
  s->setField("back", std::to_string(listener.alive() && !listener->isDistracted && !listener->isStopped ? 1 : 0));
  s->setField("listener_cost", std::to_string(listener.alive() ? listener->reputationToSubtract : 0));
  s->setField("reactions", std::to_string(e.findObjectOfType<DistractingSoundScript>()->reactions()));
  s->setField("reputation", std::to_string(reputation(e)));
  s->pass();
}

hv::Routine playOutOfSight(hv::Scenario* s) {
  hv::Engine& e = s->engine();
  hv::Ref<Interactable> listener;
  hv::Vec3 spot;
  hv::RoutineHandle thrown = s->startRoutine(throwNear(s, true, &listener, &spot));
  co_await thrown;
  if (!listener.alive()) co_return;
  // A moment for any reaction to show.
  co_await hv::WaitSeconds(2.0);
  s->setField("listener_distance", fmt::format("{:.1f}", hv::Vec3::distance(listener->transform().position(), spot)));
  s->setField("listener_distracted", std::to_string(listener->isDistracted ? 1 : 0));
  s->setField("reactions", std::to_string(e.findObjectOfType<DistractingSoundScript>()->reactions()));
  s->setField("reputation", std::to_string(reputation(e)));
  s->pass();
}

}  // namespace

HV_REGISTER_SCENARIO(thrownItemHeard, "thrown-item-heard",
                     "throw the knife in hand past an NPC from behind: it looks puzzled, walks over to the spot and goes back",
                     120, [](hv::Scenario& s) { return playHeard(&s); });
HV_REGISTER_SCENARIO(thrownItemOutOfSight, "thrown-item-out-of-sight",
                     "throw the knife in hand on the far side of a wall from an NPC: nobody reacts", 120,
                     [](hv::Scenario& s) { return playOutOfSight(&s); });
