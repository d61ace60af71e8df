// Cost of the animators of a full school: NPC controllers with their layers, parameters set
// each frame as the NPC component does, the same on the school's distant character models so
// the shared clips pose their bones as in the game, and a timeline sending signals.
#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "content/characters/CharacterTemplates.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/timeline/PlayableDirector.h"

namespace {

hv::EngineConfig quietConfig() { return bench::benchConfig("animation", true, 1); }

struct Walker : hv::Component {
  hv::Animator* anim = nullptr;
  int frame = 0;
  bool phone = false;  // now and then out comes the phone, posing a second layer on top
  void update() override {
    ++frame;
    anim->setBool("Move", (frame / 90) % 2 == 0);
    anim->setBool("Run", (frame / 240) % 2 == 1);
    if (phone) anim->setBool("PhoneEquipped", (frame / 300) % 2 == 1);
  }
};

// The NPCs' controller, or none with the case marked as skipped.
auto npcController(hv::Engine& engine, benchmark::State& state) {
  auto controller = hv::AnimatorController::load(engine.resources(), "Animators/NPC");
  if (!controller) state.SkipWithError("Animators/NPC missing");
  return controller;
}

void BM_NpcAnimators(benchmark::State& state) {
  hv::Log::setEcho(false);
  const int n = static_cast<int>(state.range(0));
  hv::Engine engine(quietConfig());
  auto controller = npcController(engine, state);
  if (!controller) return;
  for (int i = 0; i < n; ++i) {
    auto* g = engine.createObject("NPC" + std::to_string(i));
    auto* a = g->addComponent<hv::Animator>();
    a->setController(controller);
    a->setInteger("NPCID", i);
    g->addComponent<Walker>()->anim = a;
  }
  engine.step(1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_NpcAnimators)->Arg(60)->Arg(600);

// The school's NPCs as the day runs them: the distant model with its bones under the animator.
void BM_PosedNpcAnimators(benchmark::State& state) {
  hv::Log::setEcho(false);
  content::characters::registerCharacterTemplates();
  const int n = static_cast<int>(state.range(0));
  hv::Engine engine(quietConfig());
  auto controller = npcController(engine, state);
  if (!controller) return;
  for (int i = 0; i < n; ++i) {
    hv::GameObject* model = engine.resources().instantiate("Characters/Student07/Student07 LOD");
    auto* a = model ? model->getComponent<hv::Animator>() : nullptr;
    if (!a || !a->clipLibrary()) {
      state.SkipWithError("the character model has no posing animator");
      return;
    }
    a->setController(controller);
    a->setInteger("NPCID", i);
    auto* w = model->addComponent<Walker>();
    w->anim = a;
    w->frame = i * 7;
    w->phone = i % 4 == 0;
  }
  engine.step(1.0 / 60.0);
  for (auto _ : state) engine.step(1.0 / 60.0);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PosedNpcAnimators)->Arg(24)->Arg(240);

void BM_TimelineSignals(benchmark::State& state) {
  hv::Log::setEcho(false);
  hv::Engine engine(quietConfig());
  auto* g = engine.createObject("Director");
  int got = 0;
  auto* d = g->addComponent<hv::PlayableDirector>();
  struct Sink : hv::Component {};
  g->addComponent<Sink>()->bindMessage("Line", [&](const hv::MessageArg&) { ++got; });
  auto asset = std::make_shared<hv::TimelineAsset>();
  hv::TimelineTrack track;
  for (int i = 0; i < 2000; ++i) track.signals.push_back({i * 0.05, "Line", "", "", {}});
  asset->addTrack(track);
  d->setAsset(asset);
  d->setWrapMode(hv::DirectorWrapMode::Loop);
  d->play();
  for (auto _ : state) engine.step(1.0 / 60.0);
  benchmark::DoNotOptimize(got);
}
BENCHMARK(BM_TimelineSignals);

}  // namespace

BENCHMARK_MAIN();
