// Navigation on a school-sized level: building its mesh, a day's worth of students walking it,
// and doors swinging.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Geometry.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/nav/NavigationSystem.h"

namespace {

constexpr float kUpperFloor = 4.0f;

void box(hv::TriangleSoup& s, const hv::Vec3& center, const hv::Vec3& size) {
  s.addBox(hv::Mat4::identity(), center, size);
}

// A wall along x (alongX) or z from a to b at `at`, with a 1.2 m doorway in every 10 m bay.
void bayWall(hv::TriangleSoup& s, bool alongX, float at, float a, float b, float y0, float h) {
  for (float x = a; x < b - 0.01f; x += 10.0f) {
    const float pieces[2][2] = {{x, x + 4.4f}, {x + 5.6f, x + 10.0f}};
    for (const auto& p : pieces) {
      float mid = (p[0] + p[1]) * 0.5f, len = p[1] - p[0];
      if (alongX) box(s, {mid, y0 + h * 0.5f, at}, {len, h, 0.25f});
      else box(s, {at, y0 + h * 0.5f, mid}, {0.25f, h, len});
    }
  }
}

// 100 m x 100 m of ten-by-ten classrooms, and an upper floor over the northern 40 m reached by
// two staircases.
hv::TriangleSoup school() {
  hv::TriangleSoup s;
  box(s, {0, -0.25f, 0}, {100, 0.5f, 100});
  for (int i = 0; i <= 10; ++i) {
    float at = -50.0f + 10.0f * static_cast<float>(i);
    bayWall(s, true, at, -50, 50, 0, 3.7f);
    bayWall(s, false, at, -50, 50, 0, 3.7f);
  }
  box(s, {0, kUpperFloor - 0.15f, 30}, {100, 0.3f, 40});
  for (int i = 0; i <= 10; ++i) {
    float at = -50.0f + 10.0f * static_cast<float>(i);
    bayWall(s, false, at, 10, 50, kUpperFloor, 3.0f);
    if (i >= 1 && i <= 5) bayWall(s, true, 10.0f + 8.0f * static_cast<float>(i - 1), -50, 50, kUpperFloor, 3.0f);
  }
  // Stairs of 0.2 m steps, 0.3 m deep, climbing north onto the upper floor's edge at z = 10.
  for (float sx : {-45.0f, 45.0f})
    for (int k = 1; k <= 20; ++k) {
      float top = 0.2f * static_cast<float>(k);
      box(s, {sx, top * 0.5f, 10.0f - 0.3f * static_cast<float>(21 - k) + 0.15f}, {2.0f, top, 0.3f});
    }
  return s;
}

struct SchoolGeometry : hv::Component, hv::StaticGeometrySource {
  void appendTriangles(hv::TriangleSoup& out) const override {
    hv::TriangleSoup s = school();
    out = std::move(s);
  }
};

hv::EngineConfig quietConfig() { return bench::benchConfig("navigation", false, 1); }

void BM_BuildSchoolMesh(benchmark::State& state) {
  hv::Log::setEcho(false);
  hv::Engine engine(quietConfig());
  auto* nav = engine.addSystem<hv::NavigationSystem>(300);
  nav->settings().buildThreads = static_cast<int>(state.range(0));
  hv::TriangleSoup s = school();
  for (auto _ : state) {
    bool ok = nav->build(s);
    benchmark::DoNotOptimize(ok);
  }
  state.counters["triangles"] = nav->stats().triangles;
  state.counters["layers"] = nav->stats().layers;
  state.counters["polygons"] = nav->stats().polygons;
  // The stairs must join the floors, or the walk below is only half a school.
  if (!nav->isReachable({0, 0, -40}, {0, kUpperFloor, 40})) state.SkipWithError("upper floor unreachable");
}
// On one thread, and on as many as the machine offers (up to 8).
BENCHMARK(BM_BuildSchoolMesh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Walks to a random point of the school, and on to another once there.
struct Wanderer : hv::Component {
  hv::NavMeshAgent* agent = nullptr;
  hv::NavigationSystem* nav = nullptr;
  int trips = 0;
  void pick() {
    auto& r = engine().random();
    for (int tries = 0; tries < 8; ++tries) {
      bool upstairs = r.value() < 0.3f;
      hv::Vec3 p{r.range(-48.0f, 48.0f), upstairs ? kUpperFloor : 0.0f, upstairs ? r.range(12.0f, 48.0f) : r.range(-48.0f, 48.0f)};
      if (auto on = nav->samplePosition(p, 1.5f); on && agent->setDestination(*on)) {
        trips++;
        return;
      }
    }
  }
  void update() override {
    if (!agent->pathPending() && (!agent->hasPath() || agent->remainingDistance() < 0.5f)) pick();
  }
};

void BM_SixtyAgentsWalkTheSchool(benchmark::State& state) {
  hv::Log::setEcho(false);
  hv::Engine engine(quietConfig());
  auto* nav = engine.addSystem<hv::NavigationSystem>(300);
  engine.createObject("School")->addComponent<SchoolGeometry>();
  if (!nav->rebuild()) {
    state.SkipWithError("no mesh");
    return;
  }
  std::vector<Wanderer*> walkers;
  for (int i = 0; i < 60; ++i) {
    auto* g = engine.createObject("Student" + std::to_string(i));
    g->transform().setPosition({-45.0f + 1.5f * static_cast<float>(i % 60), 0.0f, -45.0f + 3.0f * static_cast<float>(i / 20)});
    auto* a = g->addComponent<hv::NavMeshAgent>();
    a->setSpeed(1.5f);
    a->setRadius(0.25f);
    a->setObstacleAvoidance(hv::ObstacleAvoidance::Low);
    auto* w = g->addComponent<Wanderer>();
    w->agent = a;
    w->nav = nav;
    walkers.push_back(w);
  }
  constexpr int kFrames = 10000;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) engine.step(1.0 / 60.0);
  }
  int trips = 0;
  for (auto* w : walkers) trips += w->trips;
  state.counters["per_frame"] = benchmark::Counter(kFrames * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["trips"] = trips;
}
BENCHMARK(BM_SixtyAgentsWalkTheSchool)->Unit(benchmark::kMillisecond)->Iterations(1);

// One door of the ground floor opening or closing, cut into the mesh at once.
void BM_DoorToggle(benchmark::State& state) {
  hv::Log::setEcho(false);
  hv::Engine engine(quietConfig());
  auto* nav = engine.addSystem<hv::NavigationSystem>(300);
  nav->build(school());
  auto* g = engine.createObject("Door");
  g->transform().setPosition({-15, 1, -30});
  auto* door = g->addComponent<hv::NavMeshObstacle>();
  door->setSize({1.3f, 2.0f, 0.2f});
  bool on = true;
  for (auto _ : state) {
    on = !on;
    door->setEnabled(on);
    nav->flushObstacles();
  }
}
BENCHMARK(BM_DoorToggle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
