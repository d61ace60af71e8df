// Frames per second and CPU time per frame of the window at 1280x720, at quality levels 0, 2
// and 5: the school as the game plays it, with every NPC gathered in front of the player's
// camera (the game's whole frame: schedules, animation, physics, interface and drawing), and a
// yard of about 3000 boxes and 60 outlined capsule figures (the renderer alone).
// Needs a display (run under `xvfb-run -a -s "-screen 0 1280x720x24"`, with
// LIBGL_ALWAYS_SOFTWARE=1 for Mesa's software renderer); without one it says so and skips.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/ScreenCapture.h"
#include "platform/sdl/SdlBackend.h"
#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "platform/nav/NavMeshAgent.h"

namespace {

void buildYard(hv::Engine& e) {
  using namespace hv;
  Engine::AwakeBatch batch(e);
  GameObject* cam = e.createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 45, -60});
  cam->transform().lookAt(Vec3{0, 0, 5});
  cam->addComponent<Camera>()->farClipPlane = 300;
  GameObject* sun = e.createObject("Sun");
  sun->transform().setEulerAngles({50, -30, 0});
  sun->addComponent<Light>();
  e.createObject("Volume")->addComponent<PostProcessVolume>()->profile = PostProcessProfile::makeDefault();

  std::shared_ptr<hv::Material> mats[6];
  for (int i = 0; i < 6; ++i) mats[i] = hv::Material::create("Lit", {0.3f + 0.1f * static_cast<float>(i), 0.5f, 0.8f - 0.1f * static_cast<float>(i)});
  auto floor = e.createObject("Floor");
  floor->transform().setLocalScale({12, 1, 12});
  auto* fr = floor->addComponent<MeshRenderer>();
  fr->mesh = Mesh::primitive(PrimitiveType::Plane);
  fr->setSharedMaterial(hv::Material::create("Lit", {0.5f, 0.5f, 0.45f}));
  // 55 x 55 = 3025 boxes on a 1.6 m grid.
  for (int x = 0; x < 55; ++x)
    for (int z = 0; z < 55; ++z) {
      GameObject* b = e.createObject("Box");
      b->transform().setPosition({(static_cast<float>(x) - 27) * 1.6f, 0.5f, (static_cast<float>(z) - 27) * 1.6f});
      auto* r = b->addComponent<MeshRenderer>();
      r->mesh = Mesh::primitive(PrimitiveType::Box);
      r->setSharedMaterial(mats[(x + z) % 6]);
    }
  auto skin = hv::Material::create("unshadedAlphaWithOutlinesSG", {0.95f, 0.8f, 0.7f});
  for (int i = 0; i < 60; ++i) {
    GameObject* c = e.createObject("Figure");
    c->transform().setPosition({(static_cast<float>(i % 10) - 4.5f) * 3.0f + 0.8f, 1.5f, (static_cast<float>(i / 10) - 3) * 3.0f + 0.8f});
    c->transform().setLocalScale({0.6f, 0.9f, 0.6f});
    auto* r = c->addComponent<MeshRenderer>();
    r->mesh = Mesh::primitive(PrimitiveType::Capsule);
    r->setSharedMaterial(skin);
  }
}

// Every NPC has started: its ragdoll, spawned beside it at the origin, is put away until it is
// needed. Stopped before that, 24 live ragdolls would lie in one heap and the frame would
// measure their collisions.
bool npcsStarted(GameScript& hub) {
  for (auto& r : hub.listofnpcs) {
    Interactable* npc = r.live();
    if (!npc) continue;
    if (hv::GameObject* ragdoll = npc->ragdollModel.live(); ragdoll && ragdoll->activeSelf()) return false;
  }
  return true;
}

// Starts a new game as the executable does and waits for the school day to stand.
GameScript* startSchool(hv::Engine& e, hv::Backend& backend) {
  auto& hook = hv::StartupRegistry::hook();
  if (!hook) return nullptr;
  hook(e);
  for (int i = 0; i < 900; ++i) {
    backend.pumpEvents();
    e.step(1.0 / 60.0);
    backend.endFrame();
    GameScript* hub = GameScript::Singleton(e);
    if (hub && hub->sceneEntries > 0 && !hub->listofnpcs.empty() && hub->player.alive() && npcsStarted(*hub)) return hub;
  }
  return nullptr;
}

// Every NPC, off its schedule, stands in rows ahead of the player, where the orbit camera behind
// the player sees all of them.
void gatherNpcsInView(GameScript& hub) {
  hv::GameObject* player = hub.player.live();
  const hv::Vec3 at = player->transform().position();
  const hv::Vec3 fwd = player->transform().forward();
  const hv::Vec3 right = player->transform().right();
  int i = 0;
  for (auto& r : hub.listofnpcs) {
    Interactable* npc = r.live();
    if (!npc) continue;
    if (auto* agent = npc->gameObject().getComponent<hv::NavMeshAgent>()) agent->setEnabled(false);
    npc->setEnabled(false);
    const float across = static_cast<float>(i % 8) - 3.5f, row = static_cast<float>(i / 8);
    npc->transform().setPosition(at + fwd * (4.0f + 2.0f * row) + right * (1.6f * across));
    npc->transform().lookAt(at);
    ++i;
  }
}

constexpr double kBudgetMs = 1000.0 / 60.0;

// One window per benchmark run, at the run's quality level, without vertical sync.
struct WindowRun {
  hv::Engine engine;
  std::unique_ptr<hv::Backend> backend;

  std::string name;

  WindowRun(benchmark::State& state, const std::string& runName) : engine(config(runName)), name(runName) {
    hv::QualitySettings& q = hv::QualitySettings::of(engine);
    q.setLevel(static_cast<int>(state.range(0)));
    q.setVSyncCount(0);
    hv::BackendOptions bo;
    backend = hv::BackendRegistry::window()(engine, bo);
    if (!backend) state.SkipWithError("the window could not be opened");
  }
  ~WindowRun() {
    if (backend) backend->shutdown();
  }
  static hv::EngineConfig config(const std::string& name) {
    hv::EngineConfig cfg;
    cfg.headless = false;
    cfg.dataDir = "/tmp/halvoreth-bench-" + name;
    return cfg;
  }
  void frame() {
    backend->pumpEvents();
    engine.step(1.0 / 60.0);
    backend->endFrame();
  }
  // The same frame, its parts timed: the game's step, then drawing and presenting it (the
  // thread's own CPU there is the renderer's submission plus the driver's vertex work; the rest
  // of the wall time waits for the rasteriser's threads).
  void timedFrame() {
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    backend->pumpEvents();
    const auto t0 = Clock::now();
    engine.step(1.0 / 60.0);
    const auto t1 = Clock::now();
    const double cpu0 = threadCpuMs(), all0 = processCpuMs();
    backend->endFrame();
    drawCpuMs += threadCpuMs() - cpu0;
    drawAllCpuMs += processCpuMs() - all0;
    stepMs += ms(t1 - t0);
    drawMs += ms(Clock::now() - t1);
  }
  static double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  }
  static double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  }
  double stepMs = 0, drawMs = 0, drawCpuMs = 0, drawAllCpuMs = 0;
  // Warm-up frames (uploads, first-use compilation, settling cameras) stay out of the timing.
  void measure(benchmark::State& state, int warmUp) {
    for (int i = 0; i < warmUp; ++i) frame();
    for (auto _ : state) timedFrame();
    const double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    // Frame time over the 60-frames-a-second budget: 1 or less meets it.
    state.counters["budget"] = benchmark::Counter(n * kBudgetMs / 1e3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["step_ms"] = stepMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["draw_cpu_ms"] = drawCpuMs / n;
    state.counters["raster_cpu_ms"] = (drawAllCpuMs - drawCpuMs) / n;
    // With HV_BENCH_SHOTS=DIR the last frame of each run is kept as DIR/<run>-q<level>.png, to
    // look at what was measured.
    if (const char* dir = std::getenv("HV_BENCH_SHOTS"); dir && *dir)
      hv::ScreenCapture::captureToFile(std::string(dir) + "/" + name + "-q" + std::to_string(state.range(0)) + ".png");
    if (auto* sdl = dynamic_cast<hv::SdlBackend*>(backend.get())) {
      state.counters["draws"] = sdl->renderer().stats().drawCalls;
      state.counters["triangles"] = static_cast<double>(sdl->renderer().stats().triangles);
    }
  }
};

void BM_RenderSchool(benchmark::State& state) {
  WindowRun run(state, "render-school");
  if (!run.backend) return;
  GameScript* hub = startSchool(run.engine, *run.backend);
  if (!hub) {
    state.SkipWithError("the school day did not start");
    return;
  }
  gatherNpcsInView(*hub);
  run.measure(state, 30);
  state.counters["npcs"] = static_cast<double>(hub->listofnpcs.size());
}
BENCHMARK(BM_RenderSchool)->Arg(0)->Arg(2)->Arg(5)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RenderYard(benchmark::State& state) {
  WindowRun run(state, "render");
  if (!run.backend) return;
  buildYard(run.engine);
  run.measure(state, 3);
}
BENCHMARK(BM_RenderYard)->Arg(0)->Arg(2)->Arg(5)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::puts("bench_render: no display; run it under xvfb-run -a -s \"-screen 0 1280x720x24\" (skipped)");
    return 0;
  }
  hv::Log::setEcho(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
