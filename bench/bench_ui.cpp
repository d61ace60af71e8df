// The interface's cost per frame: a HUD-sized tree (three canvases, about 120 objects, canvas
// groups, images, labels and buttons) stepped with its draw list read every frame, as the
// window does, and left unread, as a run without a window leaves it; and one pointer raycast.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace {

hv::GameObject* element(hv::Engine& e, const std::string& name, hv::GameObject* parent, hv::Vec2 size, hv::Vec2 pos) {
  auto* g = e.createObject(name, &parent->transform());
  hv::RectTransform::of(*g).anchorAt({0.5f, 0.5f}, size, pos);
  return g;
}

// Windows of nested panels under a group each, a few of them hidden, as the game's HUD,
// menus and prompts are; about 40 objects per canvas.
void buildCanvas(hv::Engine& e, const std::string& name, int sortingOrder) {
  auto* root = e.createObject(name);
  auto* canvas = root->addComponent<hv::Canvas>();
  canvas->sortingOrder = sortingOrder;
  root->addComponent<hv::CanvasScaler>();
  for (int w = 0; w < 4; ++w) {
    auto* window = element(e, name + "/Window" + std::to_string(w), root, {400, 300}, {-400.0f + 250.0f * w, 0});
    window->addComponent<hv::CanvasGroup>()->alpha = w == 3 ? 0.0f : 1.0f;
    window->addComponent<hv::Image>();
    auto* panel = element(e, "Panel", window, {360, 260}, {});
    panel->addComponent<hv::Image>();
    for (int i = 0; i < 3; ++i) {
      auto* row = element(e, "Row" + std::to_string(i), panel, {320, 60}, {0, -80.0f + 80.0f * i});
      auto* button = element(e, "Button", row, {120, 40}, {-80, 0});
      button->addComponent<hv::Image>();
      button->addComponent<hv::Button>();
      auto* label = element(e, "Label", button, {110, 30}, {});
      label->addComponent<hv::Text>()->setText("Press");
      element(e, "Icon", row, {40, 40}, {80, 0})->addComponent<hv::Image>()->sprite = "icon";
    }
    if (w == 2) window->setActive(false);
  }
}

struct Hud {
  hv::Engine engine{bench::benchConfig("ui", true)};
  hv::UiSystem* ui = nullptr;
  Hud() {
    hv::Camera::setScreenSize(1280, 720);
    for (int c = 0; c < 3; ++c) buildCanvas(engine, "Canvas" + std::to_string(c), c);
    ui = engine.system<hv::UiSystem>();
    engine.step(1.0 / 60.0);
  }
};

void BM_InterfaceFrame(benchmark::State& state) {
  hv::Log::setEcho(false);
  Hud hud;
  const bool read = state.range(0) != 0;
  std::size_t cmds = 0;
  for (auto _ : state) {
    for (int f = 0; f < 1000; ++f) {
      hud.engine.step(1.0 / 60.0);
      if (read) cmds += hud.ui->drawList().cmds.size();
    }
  }
  state.counters["per_frame"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(cmds);
}
// 1: the draw list read every frame (the window); 0: never read (no window).
BENCHMARK(BM_InterfaceFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_InterfaceRaycast(benchmark::State& state) {
  hv::Log::setEcho(false);
  Hud hud;
  for (auto _ : state) benchmark::DoNotOptimize(hud.ui->raycast({640, 360}));
}
BENCHMARK(BM_InterfaceRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
