// The greybox levels and characters: building the school scene's level (every piece with its
// collider), its navigation mesh, and one character model.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSupport.h"
#include "content/level/Layouts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/nav/NavigationSystem.h"

namespace {

// Systems are installed here because the mesh benchmark fetches its NavigationSystem from the
// engine instead of adding one.
hv::EngineConfig quietConfig() { return bench::benchConfig("level", true, 1); }

void BM_BuildSchoolLevel(benchmark::State& state) {
  hv::Engine e(quietConfig());
  std::size_t objects = 0;
  for (auto _ : state) {
    hv::GameObject* school = content::buildSchoolLevel(e, nullptr);
    benchmark::DoNotOptimize(school);
    state.PauseTiming();
    // Counted while the school still stands. Removing it and stepping a frame happen with the
    // timer paused, so only the building is measured and levels do not pile up between passes.
    objects = e.objectCount();
    e.destroy(school);
    e.step(1.0 / 60.0);
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BuildSchoolLevel)->Unit(benchmark::kMillisecond);

void BM_BuildSchoolNavMesh(benchmark::State& state) {
  hv::Engine e(quietConfig());
  // Built once, outside the loop, so that each pass times the mesh alone.
  content::buildSchoolLevel(e, nullptr);
  auto* nav = e.system<hv::NavigationSystem>();
  for (auto _ : state) benchmark::DoNotOptimize(nav->rebuild());
  // Both counters are read after the loop and describe the last rebuild.
  state.counters["polygons"] = nav->stats().polygons;
  state.counters["triangles"] = nav->stats().triangles;
}
BENCHMARK(BM_BuildSchoolNavMesh)->Unit(benchmark::kMillisecond);

void BM_BuildCharacterModel(benchmark::State& state) {
  hv::Engine e(quietConfig());
  int i = 0;
  for (auto _ : state) {
    // Cycles through Student0 to Student31, so the 33rd pass asks for Student0 again. The name
    // appears twice in the path, as in "Characters/Student5/Student5 WGloves".
    std::string name = "Student" + std::to_string(i++ % 32);
    hv::GameObject* m = e.resources().instantiate("Characters/" + name + "/" + name + " WGloves");
    benchmark::DoNotOptimize(m);
    state.PauseTiming();
    e.destroy(m);
    e.step(1.0 / 60.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildCharacterModel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
