// A whole school day headless, as `halvoreth --headless --until 1600` plays it: the new game on
// day 1 from 8:00 until the clock reads 16:00. Reports the wall time of the day and how many
// simulated seconds pass per real second.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchSupport.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

void BM_WholeSchoolDay(benchmark::State& state) {
  hv::Log::setEcho(false);
  for (auto _ : state) {
    hv::Engine engine(bench::benchConfig("day", true, 3));
    hv::StartupRegistry::hook()(engine);
    long frames = 0;
    const double dt = 1.0 / 60.0;
    auto start = std::chrono::steady_clock::now();
    InGameTime* clock = nullptr;
    while (frames < 60L * 60 * 60) {
      engine.step(dt);
      frames++;
      if (!clock) clock = engine.findObjectOfType<InGameTime>();
      if (clock && clock->IsStarted() && clock->worldTime >= 1600) break;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    GameScript* hub = GameScript::Singleton(engine);
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["wall_s"] = wall;
    state.counters["sim_per_real"] = frames * dt / wall;
    state.counters["gone"] = hub ? static_cast<double>(hub->goneStudents.size()) : 0;
  }
}
BENCHMARK(BM_WholeSchoolDay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
