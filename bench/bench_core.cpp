// The frame loop's own cost: objects with one updating component each and live routines.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

struct Spinner : hv::Component {
  float angle = 0;
  void update() override { angle += engine().time().deltaTime * 90.0f; }
};

// Never returns; it keeps the pointer and writes through it at each wake-up, so the counter has to
// stay alive while the engine is stepped.
hv::Routine ticking(int* counter) {
  for (;;) {
    co_await hv::WaitSeconds(0.25);
    (*counter)++;
  }
}

// The false leaves the engine's systems uninstalled, so they add nothing to the measured frames.
hv::EngineConfig quietConfig() { return bench::benchConfig("core", false, 1); }

void BM_UpdatesAndRoutines(benchmark::State& state) {
  hv::Log::setEcho(false);
  const int n = static_cast<int>(state.range(0));
  hv::Engine engine(quietConfig());
  int counter = 0;
  for (int i = 0; i < n; ++i) {
    auto* g = engine.createObject("Obj" + std::to_string(i));
    auto* s = g->addComponent<Spinner>();
    s->startRoutine(ticking(&counter));
  }
  // One untimed step keeps the first frame's work out of the result.
  engine.step(1.0 / 60.0);
  for (auto _ : state) {
    // One iteration is 1000 frames, hence the factor in the counter below: three iterations taking
    // 0.6 s give 0.6 / 3000, or 200us per frame.
    for (int f = 0; f < 1000; ++f) engine.step(1.0 / 60.0);
  }
  // Seconds per simulated frame (printed with an SI prefix, e.g. "196us").
  state.counters["per_frame"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_UpdatesAndRoutines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindByName(benchmark::State& state) {
  hv::Log::setEcho(false);
  hv::Engine engine(quietConfig());
  for (int i = 0; i < 2000; ++i) engine.createObject("Student" + std::to_string(i));
  int i = 0;
  for (auto _ : state) {
    // Walks through all the names created above, so early and late objects weigh equally. Building
    // the name string is part of the measured time.
    benchmark::DoNotOptimize(engine.find("Student" + std::to_string(i++ % 2000)));
  }
}
BENCHMARK(BM_FindByName);

}  // namespace

BENCHMARK_MAIN();
