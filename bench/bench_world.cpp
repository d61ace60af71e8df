// Physics and navigation together, as a school day loads them: 60 (and 240) NPC agents with kinematic
// capsules walking between random points of a two-floor 100 m x 100 m school, each casting 4
// sight rays every 0.25 s, and the player's 4 m interaction overlap every 5 frames. The agents
// keep the crowd's defaults (a running pace, the finest avoidance, asking every frame how far
// they have left), or are set up as the school sets up its NPCs (a walking pace, coarse
// avoidance, a new destination once the last one is reached), or stand where they were put, as
// NPCs waiting in the halls and the yard do.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace hv;

namespace {

constexpr float kStorey = 4.0f;

EngineConfig benchConfig() { return bench::benchConfig("world", false, 11); }

enum class Agents { Defaults, AsSchoolNpcs, Standing };

struct World {
  const int npcs;
  const Agents kind;
  Engine engine{benchConfig()};
  PhysicsWorld* physics = nullptr;
  NavigationSystem* nav = nullptr;
  std::vector<NavMeshAgent*> agents;
  std::vector<Collider*> buffer = std::vector<Collider*>(25);
  GameObject* player = nullptr;
  int frame = 0;
  std::size_t hits = 0;

  void box(const Vec3& center, const Vec3& size, int layer) {
    GameObject* g = engine.createObject("Level");
    g->setLayer(layer);
    g->transform().setPosition(center);
    g->addComponent<BoxCollider>()->size = size;
  }

  Vec3 randomPoint() {
    Random& r = engine.random();
    int storey = r.range(0, 2);
    Vec3 p{r.range(-48.0f, 48.0f), storey * kStorey, r.range(-48.0f, 8.0f + storey * 40.0f)};
    auto snapped = nav->samplePosition(p, 3.0f);
    return snapped ? *snapped : Vec3{0, 0, 0};
  }

  World(int count, Agents k) : npcs(count), kind(k) {
    physics = engine.addSystem<PhysicsWorld>(100);
    nav = engine.addSystem<NavigationSystem>(300);
    {
      Engine::AwakeBatch batch(engine);
      // Ground floor everywhere; the upper floor over the northern 40 m, reached by two stairs.
      box({0, -0.1f, 0}, {100, 0.2f, 100}, Layers::kGround);
      box({0, kStorey - 0.1f, 30}, {100, 0.2f, 40}, Layers::kGround);
      for (int line = 0; line <= 10; ++line) {
        float c = -50 + line * 10.0f;
        for (int seg = 0; seg < 10; ++seg) {
          float s0 = -50 + seg * 10.0f;
          box({c, 1.5f, s0 + 2.0f}, {0.2f, 3, 4}, Layers::kStructure);
          box({c, 1.5f, s0 + 8.0f}, {0.2f, 3, 4}, Layers::kStructure);
          box({s0 + 2.0f, 1.5f, c}, {4, 3, 0.2f}, Layers::kStructure);
          box({s0 + 8.0f, 1.5f, c}, {4, 3, 0.2f}, Layers::kStructure);
        }
      }
      for (float x : {-25.0f, 25.0f})
        for (int s = 0; s < 20; ++s) box({x, 0.1f + s * 0.2f, 6.0f + s * 0.3f}, {3, 0.2f + s * 0.4f, 0.3f}, Layers::kStructure);
    }
    nav->rebuild();
    {
      Engine::AwakeBatch batch(engine);
      for (int i = 0; i < npcs; ++i) {
        GameObject* g = engine.createObject("NPC" + std::to_string(i));
        g->setLayer(Layers::kNPC);
        g->setTag("NPC");
        g->transform().setPosition(randomPoint());
        auto* cap = g->addComponent<CapsuleCollider>();
        cap->height = 2;
        cap->radius = 0.3f;
        cap->center = {0, 1, 0};
        g->addComponent<Rigidbody>()->isKinematic = true;
        auto* agent = g->addComponent<NavMeshAgent>();
        if (kind != Agents::Defaults) {
          agent->setSpeed(1.5f);
          agent->setObstacleAvoidance(ObstacleAvoidance::Low);
        }
        agents.push_back(agent);
      }
      player = engine.createObject("Player");
      player->setLayer(Layers::kPlayer);
      player->transform().setPosition({0.5f, 0, 0.5f});
    }
    if (kind != Agents::Standing)
      for (auto* a : agents) a->setDestination(randomPoint());
  }

  void frameStep() {
    for (auto* a : agents) {
      if (kind == Agents::Standing || a->pathPending()) continue;
      if (kind == Agents::AsSchoolNpcs ? !a->hasPath() : a->remainingDistance() < 0.5f) a->setDestination(randomPoint());
    }
    if (frame % 15 == 0) {
      const LayerMask sight = LayerMask::ofLayer(Layers::kStructure);
      for (int i = 0; i < npcs; ++i) {
        Vec3 eyes = agents[i]->transform().position() + Vec3{0, 2.6f, 0};
        for (int k = 0; k < 4; ++k) {
          Vec3 dir = Quat::angleAxis(90.0f * k + i, Vec3::up()) * Vec3{0, -0.1f, 1};
          hits += physics->raycast(eyes, dir.normalized(), nullptr, 7.65f, sight, QueryTriggerInteraction::Collide);
        }
      }
    }
    if (frame % 5 == 0)
      hits += physics->overlapSphereNonAlloc(player->transform().position() + Vec3{0, 0.5f, 0}, 4.0f, buffer.data(), 25,
                                             LayerMask::allBut({6, 7, 8, 13, 21}));
    engine.step(1.0 / 60.0);
    frame++;
  }
};

void BM_PhysicsAndNavigationFrame(benchmark::State& state) {
  Log::setEcho(false);
  World w(static_cast<int>(state.range(0)), Agents::Defaults);
  for (auto _ : state) w.frameStep();
  benchmark::DoNotOptimize(w.hits);
}
BENCHMARK(BM_PhysicsAndNavigationFrame)->Arg(60)->Arg(240)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_SchoolNpcsFrame(benchmark::State& state) {
  Log::setEcho(false);
  World w(static_cast<int>(state.range(0)), Agents::AsSchoolNpcs);
  for (auto _ : state) w.frameStep();
  benchmark::DoNotOptimize(w.hits);
}
BENCHMARK(BM_SchoolNpcsFrame)->Arg(60)->Arg(240)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_StandingNpcsFrame(benchmark::State& state) {
  Log::setEcho(false);
  World w(static_cast<int>(state.range(0)), Agents::Standing);
  for (auto _ : state) w.frameStep();
  benchmark::DoNotOptimize(w.hits);
}
BENCHMARK(BM_StandingNpcsFrame)->Arg(240)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
