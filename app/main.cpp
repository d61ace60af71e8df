// The executable: parses the options, picks a backend and runs the frame loop.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "platform/core/Backend.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

struct Options {
  bool headless = false;
  long frames = -1;  // -1: run until quit
  double dt = 1.0 / 60.0;
  std::uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir, contentDir, screenshot, scene;
  int until = -1;
};

void usage() {
  std::puts(
      "usage: halvoreth [--headless] [--frames N] [--dt SECONDS] [--seed N] [--data-dir DIR]\n"
      "                 [--content DIR] [--screenshot FILE.png] [--until HHMM] [--scene NAME]");
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", what);
        return nullptr;
      }
      return argv[++i];
    };
    try {
      if (a == "--headless") o.headless = true;
      else if (a == "--frames") { auto v = value("--frames"); if (!v) return false; o.frames = std::stol(v); }
      else if (a == "--dt") { auto v = value("--dt"); if (!v) return false; o.dt = std::stod(v); }
      else if (a == "--seed") { auto v = value("--seed"); if (!v) return false; o.seed = std::stoull(v); o.seedGiven = true; }
      else if (a == "--data-dir") { auto v = value("--data-dir"); if (!v) return false; o.dataDir = v; }
      else if (a == "--content") { auto v = value("--content"); if (!v) return false; o.contentDir = v; }
      else if (a == "--screenshot") { auto v = value("--screenshot"); if (!v) return false; o.screenshot = v; }
      else if (a == "--scene") { auto v = value("--scene"); if (!v) return false; o.scene = v; }
      else if (a == "--until") { auto v = value("--until"); if (!v) return false; o.until = std::stoi(v); }
      else if (a == "--help" || a == "-h") { usage(); std::exit(0); }
      else {
        std::fprintf(stderr, "unknown option %s\n", argv[i]);
        return false;
      }
    } catch (const std::exception&) {
      std::fprintf(stderr, "bad value for %s\n", argv[i - 1]);
      return false;
    }
  }
  if (o.dt <= 0 || o.dt > 1) {
    std::fprintf(stderr, "--dt must be in (0, 1]\n");
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    usage();
    return 2;
  }
  hv::EngineConfig cfg;
  cfg.seed = opt.seedGiven ? opt.seed : static_cast<std::uint64_t>(std::random_device{}());
  cfg.dataDir = opt.dataDir;
  cfg.contentDir = opt.contentDir;
  cfg.headless = opt.headless || !hv::BackendRegistry::window();
  if (!opt.headless && !hv::BackendRegistry::window()) hv::Log::warning("no window backend in this build; running headless");

  int exitCode = 0;
  {
    hv::Engine engine(cfg);
    hv::BackendOptions bo;
    bo.fixedFrameTime = opt.dt;
    bo.screenshotPath = opt.screenshot;
    std::unique_ptr<hv::Backend> backend;
    if (!cfg.headless) {
      backend = hv::BackendRegistry::window()(engine, bo);
      if (!backend) {
        hv::Log::error("the window could not be opened");
        return 1;
      }
      // Until a scene takes the cursor over, it follows what is on screen.
      if (auto* ui = engine.system<hv::UiEventSystem>(); ui && engine.environment().deviceClass == hv::DeviceClass::Desktop)
        ui->autoCursor = true;
    } else {
      backend = hv::makeHeadlessBackend(engine, bo);
    }

    if (engine.startupFailed()) {
      opt.frames = 0;  // nothing runs; the status line still says how it ended
    } else if (!opt.scene.empty()) {
      if (!engine.loadScene(opt.scene)) return 2;
    } else if (auto& hook = hv::StartupRegistry::hook()) {
      hook(engine);
    } else if (hv::SceneRegistry::find("MainMenuAlt")) {
      engine.loadScene("MainMenuAlt");
    }

    long frames = 0;
    while (opt.frames < 0 || frames < opt.frames) {
      if (!backend->pumpEvents() || engine.quitRequested()) break;
      engine.step(backend->frameTime());
      backend->endFrame();
      frames++;
      if (opt.until >= 0 && engine.headless()) {
        // The game's status fields decide when "until" is reached; see the clock's field.
        bool reached = false;
        for (auto& f : hv::StatusRegistry::fields()) {
          std::string s = f(engine);
          auto p = s.find("clock=");
          if (p != std::string::npos) {
            int hhmm = std::atoi(s.c_str() + p + 6);
            if (hhmm >= opt.until) reached = true;
          }
        }
        if (reached) break;
      }
    }
    backend->shutdown();

    std::string status = "frames=" + std::to_string(frames) + " scene=\"" + engine.activeScene().name() + "\"";
    for (auto& f : hv::StatusRegistry::fields()) {
      std::string s = f(engine);
      if (!s.empty()) status += " " + s;
    }
    status += " errors=" + std::to_string(hv::Log::errorCount());
    std::printf("%s\n", status.c_str());
    std::fflush(stdout);
  }
  // After the engine is gone, so a failed save of the preferences at exit counts.
  if (hv::Log::errorCount() > 0) exitCode = 1;
  return exitCode;
}
