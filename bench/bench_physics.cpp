// Physics cost of a school day's busiest moments: 60 walking NPC capsules and a player in a
// two-floor 100 m x 100 m level, each NPC casting 4 sight rays every 0.25 s and the player's
// interaction search overlapping a 4 m sphere every 5 frames. Time is per 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Layers.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

using namespace hv;

namespace {

constexpr int kNpcs = 60;
constexpr float kStorey = 4.0f;
constexpr float kNearSight = 7.65f;  // how far an NPC's sight reaches

EngineConfig benchConfig() { return bench::benchConfig("physics", false, 7); }

// An NPC as the physics world sees it: a kinematic capsule standing at `at`.
GameObject* kinematicNpc(Engine& engine, int i, const Vec3& at, float height) {
  GameObject* g = engine.createObject("NPC" + std::to_string(i));
  g->setLayer(Layers::kNPC);
  g->transform().setPosition(at);
  auto* cap = g->addComponent<CapsuleCollider>();
  cap->height = height;
  cap->radius = 0.3f;
  cap->center = {0, height / 2, 0};
  g->addComponent<Rigidbody>()->isKinematic = true;
  return g;
}

struct School {
  Engine engine{benchConfig()};
  PhysicsWorld* world = nullptr;
  std::vector<GameObject*> npcs;
  CharacterController* player = nullptr;
  std::vector<Collider*> buffer = std::vector<Collider*>(25);
  int frame = 0;
  std::size_t hits = 0;

  void wall(const Vec3& center, const Vec3& size) {
    GameObject* g = engine.createObject("Wall");
    g->setLayer(Layers::kStructure);
    g->transform().setPosition(center);
    g->addComponent<BoxCollider>()->size = size;
  }

  School() {
    world = engine.addSystem<PhysicsWorld>(100);
    Engine::AwakeBatch batch(engine);
    // Both floors as one triangle mesh each, like imported level geometry.
    for (int storey = 0; storey < 2; ++storey) {
      GameObject* floor = engine.createObject("Floor");
      floor->setLayer(Layers::kGround);
      TriangleSoup soup;
      float y = storey * kStorey;
      for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
          float x0 = -50 + i * 5.0f, z0 = -50 + j * 5.0f;
          // The stairwell leaves a hole in the upper floor.
          if (storey == 1 && i == 10 && j == 10) continue;
          soup.addTriangle({x0, y, z0}, {x0, y, z0 + 5}, {x0 + 5, y, z0 + 5});
          soup.addTriangle({x0, y, z0}, {x0 + 5, y, z0 + 5}, {x0 + 5, y, z0});
        }
      floor->addComponent<MeshCollider>()->setMesh(std::move(soup));
      // Room walls every 10 m both ways, each 10 m length split by a 2 m doorway.
      for (int line = 0; line <= 10; ++line) {
        float c = -50 + line * 10.0f;
        for (int seg = 0; seg < 10; ++seg) {
          float s0 = -50 + seg * 10.0f;
          wall({c, y + 1.5f, s0 + 2.0f}, {0.2f, 3, 4});
          wall({c, y + 1.5f, s0 + 8.0f}, {0.2f, 3, 4});
          wall({s0 + 2.0f, y + 1.5f, c}, {4, 3, 0.2f});
          wall({s0 + 8.0f, y + 1.5f, c}, {4, 3, 0.2f});
        }
      }
    }
    // A staircase of 20 steps up to the first floor.
    for (int s = 0; s < 20; ++s) wall({2.5f, 0.1f + s * 0.2f, 1.0f + s * 0.2f}, {3, 0.2f, 0.3f});

    for (int i = 0; i < kNpcs; ++i) {
      int storey = i % 2;
      GameObject* g = kinematicNpc(engine, i, {-45.0f + (i % 10) * 10.0f, storey * kStorey, -45.0f + (i / 10) * 15.0f}, 2);
      g->setTag("NPC");
      npcs.push_back(g);
    }
    GameObject* p = engine.createObject("Player");
    p->setLayer(Layers::kPlayer);
    p->setTag("Player");
    p->transform().setPosition({0.5f, 0.05f, 0.5f});
    player = p->addComponent<CharacterController>();
    player->radius = 0.3f;
    player->center = {0, 1, 0};
  }

  // Each NPC's sight volume, as the NPCs build it: a trigger capsule 10 m wide and 15 m deep
  // ahead of them, on a layer that meets nothing, riding on the NPC as it walks.
  void addSightVolumes() {
    Engine::AwakeBatch batch(engine);
    for (GameObject* npc : npcs) {
      GameObject* v = engine.createObject("SightVolume", &npc->transform());
      v->setLayer(Layers::kNPCSight);
      v->transform().setLocalScale({10, 1, 15});
      v->transform().setLocalPosition({0, 1, 7.5f});
      auto* cap = v->addComponent<CapsuleCollider>();
      cap->isTrigger = true;
    }
  }

  // Sight: from each NPC's eyes (1 m above them) to four targets, against structure only,
  // triggers counting. Targets lie `reach` metres away in four directions; a reach of 0 aims at
  // other NPCs anywhere in the school instead (the worst case: rays across the whole level).
  std::size_t sightRays(float reach) {
    const LayerMask sight = LayerMask::ofLayer(Layers::kStructure);
    std::size_t n = 0;
    for (int i = 0; i < kNpcs; ++i) {
      Vec3 base = npcs[i]->transform().position();
      Vec3 eyes = base + Vec3{0, 2.6f, 0};
      for (int k = 0; k < 4; ++k) {
        Vec3 target = reach > 0 ? base + Quat::angleAxis(90.0f * k + i, Vec3::up()) * Vec3{0, 1, reach}
                                : npcs[(i + 7 * (k + 1)) % kNpcs]->transform().position() + Vec3{0, 1, 0};
        Vec3 d = target - eyes;
        float len = d.length();
        n += world->raycast(eyes, d / len, nullptr, len, sight, QueryTriggerInteraction::Collide);
      }
    }
    return n;
  }

  void frameStep() {
    float t = static_cast<float>(frame) / 60.0f;
    // NPCs walk small circles at 1.5 m/s, as agents would move them.
    for (int i = 0; i < kNpcs; ++i) {
      Transform& tr = npcs[i]->transform();
      float a = t * 0.75f + i;
      Vec3 p = tr.position();
      tr.setPosition({p.x + std::cos(a) * 0.025f, p.y, p.z + std::sin(a) * 0.025f});
    }
    player->move({std::cos(t) * 0.05f, -0.1f, std::sin(t) * 0.05f});
    if (frame % 15 == 0) hits += sightRays(kNearSight);
    if (frame % 5 == 0) {
      hits += world->overlapSphereNonAlloc(player->transform().position() + Vec3{0, 0.5f, 0}, 4.0f, buffer.data(), 25,
                                           LayerMask::allBut({6, 7, 8, 13, 21}));
    }
    engine.step(1.0 / 60.0);
    frame++;
  }
};

void BM_SchoolPhysicsFrame(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  School school;
  for (int i = 0; i < 60; ++i) school.frameStep();  // settle, build the broadphase
  for (auto _ : state) school.frameStep();
  state.counters["colliders"] = static_cast<double>(school.world->colliderCount());
  state.counters["hits"] = static_cast<double>(school.hits);
  state.SetLabel("per 60 Hz frame: 60 NPC capsules, player, 240 rays / 0.25 s, 4 m overlap / 5 frames");
}
BENCHMARK(BM_SchoolPhysicsFrame)->Unit(benchmark::kMicrosecond)->Iterations(10000);

// The same frame with every NPC's sight volume moving with it: volumes that overlap a few
// hundred level pieces each and can pair with none of them.
void BM_SchoolFrameWithSightVolumes(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  School school;
  school.addSightVolumes();
  for (int i = 0; i < 60; ++i) school.frameStep();
  for (auto _ : state) school.frameStep();
  state.counters["colliders"] = static_cast<double>(school.world->colliderCount());
  state.SetLabel("per 60 Hz frame: as above, and a 10 m x 15 m sight volume on each NPC");
}
BENCHMARK(BM_SchoolFrameWithSightVolumes)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_SightRayBatch(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  School school;
  for (int i = 0; i < 10; ++i) school.frameStep();
  float reach = static_cast<float>(state.range(0));
  std::size_t hits = 0;
  for (auto _ : state) hits += school.sightRays(reach);
  benchmark::DoNotOptimize(hits);
  state.SetLabel(reach > 0 ? "240 sight rays of 7.65 m" : "240 rays between NPCs across the school");
}
BENCHMARK(BM_SightRayBatch)->Arg(static_cast<int>(kNearSight))->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_InteractionOverlap(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  School school;
  for (int i = 0; i < 10; ++i) school.frameStep();
  int n = 0;
  for (auto _ : state)
    n += school.world->overlapSphereNonAlloc(school.npcs[0]->transform().position(), 4.0f, school.buffer.data(), 25,
                                             LayerMask::allBut({6, 7, 8, 13, 21}));
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_InteractionOverlap)->Unit(benchmark::kMicrosecond);

// A lesson: 24 NPC capsules sitting still, each sunk into its desk's volume, and 20 tools lying
// on the floor, each with its pick-up volume. Nothing moves, so every trigger pair stands still.
struct Lesson {
  Engine engine{benchConfig()};
  PhysicsWorld* world = nullptr;

  BoxCollider* box(const std::string& name, const Vec3& at, const Vec3& size, bool trigger) {
    GameObject* g = engine.createObject(name);
    g->transform().setPosition(at);
    auto* b = g->addComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return b;
  }

  Lesson() {
    world = engine.addSystem<PhysicsWorld>(100);
    Engine::AwakeBatch batch(engine);
    box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false)->gameObject().setLayer(Layers::kGround);
    for (int i = 0; i < 24; ++i) {
      Vec3 seat{-5.0f + (i % 6) * 2.0f, 0, -3.0f + (i / 6) * 2.0f};
      box("Desk", seat + Vec3{0, 0.6f, 0.3f}, {1.2f, 1.2f, 1.2f}, true);
      kinematicNpc(engine, i, seat, 1.8f);
    }
    for (int i = 0; i < 20; ++i) {
      BoxCollider* tool = box("Tool", {-6.0f + i * 0.6f, 0.05f, 4}, {0.4f, 0.1f, 0.1f}, false);
      tool->gameObject().setLayer(Layers::kTool);
      auto* pickUp = tool->gameObject().addComponent<BoxCollider>();
      pickUp->size = {0.6f, 0.3f, 0.3f};
      pickUp->isTrigger = true;
      tool->gameObject().addComponent<Rigidbody>();
    }
  }
};

void BM_LessonPhysicsFrame(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  Lesson lesson;
  for (int i = 0; i < 300; ++i) lesson.engine.step(1.0 / 60.0);  // the tools come to rest
  for (auto _ : state) lesson.engine.step(1.0 / 60.0);
  state.counters["trigger pairs"] = static_cast<double>(lesson.world->triggerPairCount());
  state.SetLabel("per 60 Hz frame: 24 seated NPCs in desk volumes, 20 tools at rest with pick-up volumes");
}
BENCHMARK(BM_LessonPhysicsFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A level of 1300 pieces at rest, laid out as a scene file nests them (level, room, props,
// piece), and 8 kinematic NPC bodies walking among them: the step's cost when nearly nothing
// moves is the look at every piece.
void BM_RestingLevelStep(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  Engine engine{benchConfig()};
  PhysicsWorld* world = engine.addSystem<PhysicsWorld>(100);
  std::vector<GameObject*> walkers;
  {
    Engine::AwakeBatch batch(engine);
    GameObject* level = engine.createObject("Level");
    for (int room = 0; room < 100; ++room) {
      GameObject* r = engine.createObject("Room", &level->transform());
      r->transform().setLocalPosition({(room % 10) * 12.0f, 0, (room / 10) * 12.0f});
      GameObject* props = engine.createObject("Props", &r->transform());
      for (int k = 0; k < 13; ++k) {
        GameObject* g = engine.createObject("Piece", &props->transform());
        g->setLayer(Layers::kStructure);
        g->transform().setLocalPosition({(k % 4) * 2.5f, 0.5f, (k / 4) * 2.5f});
        g->addComponent<BoxCollider>()->size = {1, 1, 1};
      }
    }
    for (int i = 0; i < 8; ++i) {
      walkers.push_back(kinematicNpc(engine, i, {11.0f + i * 12.0f, 0, 11.0f}, 2));
    }
  }
  int frame = 0;
  auto step = [&] {
    float t = static_cast<float>(frame++) / 60.0f;
    for (std::size_t i = 0; i < walkers.size(); ++i) {
      Transform& tr = walkers[i]->transform();
      Vec3 p = tr.position();
      tr.setPosition({p.x, p.y, p.z + std::sin(t + static_cast<float>(i)) * 0.025f});
    }
    engine.step(1.0 / 60.0);
  };
  for (int i = 0; i < 60; ++i) step();
  for (auto _ : state) step();
  state.counters["colliders"] = static_cast<double>(world->colliderCount());
  state.SetLabel("per 60 Hz frame: 1300 resting level pieces, 8 walking kinematic bodies");
}
BENCHMARK(BM_RestingLevelStep)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// A doorway at the bell: 24 NPC capsules jostling inside a door's trigger volume, each nudged
// and turned a little every frame as a crowd does, so no pair stands still and every step
// searches each capsule sunk in the volume again (the penetration-depth case of the search).
void BM_DoorwayCrowd(benchmark::State& state) {
  Log::setEchoLevel(LogLevel::Warning);
  Engine engine{benchConfig()};
  PhysicsWorld* world = engine.addSystem<PhysicsWorld>(100);
  std::vector<GameObject*> crowd;
  {
    Engine::AwakeBatch batch(engine);
    GameObject* door = engine.createObject("DoorTrigger");
    door->setLayer(Layers::kDoor);
    door->transform().setPosition({0, 1.2f, 0});
    auto* volume = door->addComponent<BoxCollider>();
    volume->size = {4, 2.4f, 3};
    volume->isTrigger = true;
    for (int i = 0; i < 24; ++i) crowd.push_back(kinematicNpc(engine, i, {-1.5f + (i % 6) * 0.6f, 0, -1.0f + (i / 6) * 0.6f}, 1.8f));
  }
  int frame = 0;
  auto step = [&] {
    float t = static_cast<float>(frame++) / 60.0f;
    for (std::size_t i = 0; i < crowd.size(); ++i) {
      Transform& tr = crowd[i]->transform();
      const float phase = t * 3.0f + static_cast<float>(i);
      Vec3 p = tr.position();
      tr.setPositionAndRotation({p.x + std::sin(phase) * 0.004f, p.y, p.z + std::cos(phase) * 0.004f},
                                Quat::euler(0, std::sin(phase) * 20.0f, 0));
    }
    engine.step(1.0 / 60.0);
  };
  for (int i = 0; i < 60; ++i) step();
  for (auto _ : state) step();
  state.counters["trigger pairs"] = static_cast<double>(world->triggerPairCount());
  state.SetLabel("per 60 Hz frame: 24 jostling NPC capsules inside one door volume");
}
BENCHMARK(BM_DoorwayCrowd)->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
