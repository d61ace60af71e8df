// The executable: parses the options, picks a backend and runs the frame loop. It ends with one
// status line, printed after everything the exit writes, so that the line's error count and the
// exit code cover the whole run.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RunRegistry.h"
#include "platform/core/Scenario.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/UiEventSystem.h"

namespace {

constexpr int kUsageError = 2;
// The largest 32-bit signed value, so it fits `long` even where that has 32 bits, and the cast in
// readFrames loses nothing.
constexpr long kMaxFrames = 2147483647L;

// An empty optional or string means the option was not given. The seed is the exception: main
// fills it in right after parsing, so runFrames may dereference it without a test.
struct Options {
  bool headless = false;
  std::optional<long> frames;
  double dt = 1.0 / 60.0;
  std::optional<std::uint64_t> seed;
  std::string dataDir, contentDir, screenshot, scene, scenario;
  std::optional<int> until;  // hour x 100 + minute
  std::string loadSlot;
  std::optional<int> saveAtTime;
  std::string saveAtSlot;
  std::optional<int> quality;
};

// The longest frame the engine steps; a longer one counts as this long.
double frameTimeCap() { return hv::Time{}.maximumDeltaTime; }

// Signs, spaces and empty text are refused here, so the std::stoll and std::stoi calls behind this
// test cannot throw for want of a number.
bool allDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Each reader takes the whole text or refuses it: "10abc" is no number of frames, "08:30" no time.
std::optional<long> readFrames(const std::string& s) {
  // Ten digits are at most 9999999999, which fits `long long`, so std::stoll cannot overflow
  // before the range test. Leading zeros count towards the length.
  if (!allDigits(s) || s.size() > 10) return std::nullopt;
  long long v = std::stoll(s);
  if (v > kMaxFrames) return std::nullopt;
  return static_cast<long>(v);
}

std::optional<double> readFrameTime(const std::string& s) {
  if (s.empty()) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // strtod stops at the first character it cannot use, so "0.01s" leaves `end` short of the text's
  // end and is refused. It also accepts exponents (1e-2), as well as "inf" and "nan", which
  // isfinite turns away.
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v) || !(v > 0) || v > frameTimeCap()) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> readSeed(const std::string& s) {
  // 2^64-1 has 20 digits, but so has 99999999999999999999; the length test lets that one through
  // and strtoull reports it by setting errno.
  if (!allDigits(s) || s.size() > 20) return std::nullopt;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return static_cast<std::uint64_t>(v);
}

// HHMM or HMM: hours 0 to 23, minutes 0 to 59.
std::optional<int> readTimeOfDay(const std::string& s) {
  if (!allDigits(s) || s.size() < 3 || s.size() > 4) return std::nullopt;
  int v = std::stoi(s);
  // "830" and "0830" both give 830, that is hour 8 and minute 30, while "1275" fails on its 75
  // minutes. The result stays in this form and is no count of minutes, so two of them can be
  // compared but not subtracted.
  if (v / 100 > 23 || v % 100 > 59) return std::nullopt;
  return v;
}

std::optional<int> readQuality(const std::string& s) {
  // One digit is all that is read, so a level count above ten would leave the levels from 10 up
  // out of reach.
  if (!allDigits(s) || s.size() > 1) return std::nullopt;
  int v = s[0] - '0';
  if (v >= hv::QualitySettings::kLevelCount) return std::nullopt;
  return v;
}

std::string joined(const std::vector<std::string>& names) {
  std::string s;
  // The quotes make `s` non-empty after the first name, even an empty one, so its emptiness marks
  // the first turn. Two names a and b give "a", "b".
  for (const auto& n : names) s += (s.empty() ? "\"" : ", \"") + n + "\"";
  return s;
}

// Parses into `o`; a value outside its range is refused with what the range is. Returns the exit
// code when the program should end now (help, a listing, or a refused command line).
std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Halvoreth: a stealth and school-life game. Without options it opens a window (or runs\n"
               "headless when there is no display) and starts the first school day.",
               "halvoreth"};
  app.footer(
      "On exit it prints one status line (frames=... scene=... errors=N) after everything the exit\n"
      "writes; the exit code is 0 for a clean run, 1 when an error was logged, 2 for a refused\n"
      "command line. Ctrl+C (SIGINT) or SIGTERM ends a run as quitting does: the preferences are\n"
      "saved and the status line printed.");
  app.get_formatter()->column_width(26);

  // These are taken as text, so that a refusal can quote what was typed. The checks below run
  // inside app.parse, and the conversion follows once parsing has succeeded.
  std::string frames, dt, seed, until, quality;
  app.add_flag("--headless", o.headless, "Run without a window: fixed frame time (see --dt), no picture, no sound.");
  app.add_option("--frames", frames,
                 fmt::format("Step N frames, then exit. Default: run until quit. Range 0 to {}.", kMaxFrames))
      ->type_name("N")
      ->check([](const std::string& s) {
        return readFrames(s) ? std::string{} : fmt::format("'{}' is not a whole number of frames from 0 to {}", s, kMaxFrames);
      });
  app.add_option("--dt", dt,
                 fmt::format("Headless frame time in seconds. Default 1/60 (0.0167). Range: above 0, up to the engine's "
                             "longest step of {:.4g} s (longer frames are counted as that long).",
                             frameTimeCap()))
      ->type_name("SECONDS")
      ->check([](const std::string& s) {
        return readFrameTime(s) ? std::string{}
                                : fmt::format("'{}' is not a frame time above 0 and at most {:.4g} seconds", s, frameTimeCap());
      });
  app.add_option("--seed", seed, "Fix every random choice of the run. Default: a new seed each run. Range 0 to 2^64-1.")
      ->type_name("N")
      ->check([](const std::string& s) {
        return readSeed(s) ? std::string{} : fmt::format("'{}' is not a whole number from 0 to 18446744073709551615", s);
      });
  app.add_option("--data-dir", o.dataDir,
                 "The persistent data folder (preferences.json, saves, achievements). Default "
                 "$XDG_DATA_HOME/halvoreth, else ~/.local/share/halvoreth.")
      ->type_name("DIR");
  app.add_option("--content", o.contentDir, "The content folder (data assets, strings, input map). Default: the source tree's content/.")
      ->type_name("DIR")
      ->check([](const std::string& s) {
        // With an error code passed in, is_directory returns false instead of throwing when the
        // path cannot be examined.
        std::error_code ec;
        return std::filesystem::is_directory(s, ec) ? std::string{} : fmt::format("'{}' is not a folder", s);
      });
  app.add_option("--screenshot", o.screenshot,
                 "Write the last frame to this PNG before exiting (headless: a synthetic frame of the screen's size).")
      ->type_name("FILE.png");
  app.add_option("--until", until,
                 "Run until the school clock reads this time of day, then exit. HHMM, 0000 to 2359 (hours below 24, "
                 "minutes below 60). An error if the clock never starts. Default: no time limit.")
      ->type_name("HHMM")
      ->check([](const std::string& s) {
        return readTimeOfDay(s) ? std::string{} : fmt::format("'{}' is not a time of day as HHMM from 0000 to 2359", s);
      });
  app.add_option("--quality", quality,
                 fmt::format("The window's picture quality: shadows, multisampling, post effects and detail. 0 ({}) to {} "
                             "({}). Default {}.",
                             hv::QualitySettings::levelName(0), hv::QualitySettings::kLevelCount - 1,
                             hv::QualitySettings::levelName(hv::QualitySettings::kLevelCount - 1),
                             hv::QualitySettings::kLevelCount - 1))
      ->type_name("N")
      ->check([](const std::string& s) {
        return readQuality(s) ? std::string{}
                              : fmt::format("'{}' is not a quality level from 0 to {}", s, hv::QualitySettings::kLevelCount - 1);
      });
  app.add_option("--scene", o.scene,
                 fmt::format("Start in this scene, entered as the game enters it, instead of the first school day. "
                             "One of: {}.",
                             joined(hv::SceneRegistry::names())))
      ->type_name("NAME");
  app.add_option("--load", o.loadSlot,
                 "Start from this save slot of the data folder, as the menu's load does (a refused save shows the "
                 "menu with the error hint).")
      ->type_name("SLOT");
  std::vector<std::string> saveAt;
  // A check sees one value at a time and cannot tell the time from the slot, so it accepts both
  // here and the time is tested after parsing.
  app.add_option("--save-at", saveAt, "Save into SLOT once the school clock reads HHMM (0000 to 2359).")
      ->type_name("HHMM SLOT")
      ->expected(2)
      ->check([](const std::string&) { return std::string{}; });
  app.add_option("--scenario", o.scenario,
                 "Play a scripted scenario and exit when it ends (its status fields join the status line); "
                 "'list' prints their names.")
      ->type_name("NAME");

  // CallForHelp derives from ParseError, so its handler has to come first; in the other order
  // --help would be reported as a refused command line and exit with 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "halvoreth: %s\nRun 'halvoreth --help' for the options and their ranges.\n", e.what());
    return kUsageError;
  }
  if (!frames.empty()) o.frames = readFrames(frames);
  // The dereference relies on the option's check having accepted this same text during parsing.
  // Without --dt the text is empty and the default of 1/60 stands.
  if (!dt.empty()) o.dt = *readFrameTime(dt);
  if (!seed.empty()) o.seed = readSeed(seed);
  if (!until.empty()) o.until = readTimeOfDay(until);
  if (!saveAt.empty()) {
    o.saveAtTime = readTimeOfDay(saveAt[0]);
    if (!o.saveAtTime || saveAt.size() != 2) {
      std::fprintf(stderr, "halvoreth: --save-at: '%s' is not a time of day as HHMM from 0000 to 2359\n", saveAt[0].c_str());
      return kUsageError;
    }
    o.saveAtSlot = saveAt[1];
  }
  if (!quality.empty()) o.quality = readQuality(quality);

  // Tested before the name lookup, which would otherwise look for a scenario of this name.
  if (o.scenario == "list") {
    for (const auto& e : hv::ScenarioRegistry::entries()) std::printf("%-24s %s\n", e.name.c_str(), e.summary.c_str());
    return 0;
  }
  // Refusing unknown names here, before an engine exists, is what lets runFrames dereference the
  // result of the same lookup.
  if (!o.scenario.empty() && !hv::ScenarioRegistry::find(o.scenario)) {
    std::fprintf(stderr, "halvoreth: there is no scenario \"%s\"; the scenarios are: %s\n", o.scenario.c_str(),
                 joined(hv::ScenarioRegistry::names()).c_str());
    return kUsageError;
  }
  if (!o.scene.empty() && !hv::SceneRegistry::find(o.scene)) {
    std::fprintf(stderr, "halvoreth: there is no scene \"%s\"; the scenes are: %s\n", o.scene.c_str(),
                 joined(hv::SceneRegistry::names()).c_str());
    return kUsageError;
  }
  return std::nullopt;
}

// A signal only raises the flag; the frame loop ends at the next frame as a quit would.
volatile std::sig_atomic_t stopSignal = 0;

// Runs between any two instructions of the program, so it does no more than store the number and
// reset the handler; logging is left to the frame loop. The stored number is non-zero, which
// serves as the flag, and tells the loop which signal to name.
extern "C" void onStopSignal(int sig) {
  stopSignal = sig;
  // A second one ends the process at once, should the orderly end hang.
  std::signal(sig, SIG_DFL);
}

void installStopSignals() {
  // The zeroed flags leave out SA_RESTART, so a signal can cut a blocking system call short. Each
  // signal has its own disposition: after a first SIGINT, a first SIGTERM still reaches the
  // handler.
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// What the status line says of the run, gathered while the engine still lives.
struct Report {
  long frames = 0;
  std::string scene;
  std::string fields;
};

// A field that throws (a half-built scene after a failed frame) is left out rather than ending the exit.
std::string gatherFields(hv::Engine& engine, hv::Scenario* scenario) {
  std::string out;
  for (auto& f : hv::StatusRegistry::fields()) {
    try {
      std::string s = f(engine);
      // Each field brings its space in front because main prints the result directly behind the
      // scene's closing quote; with no fields the line has no stray gap.
      if (!s.empty()) out += " " + s;
    } catch (const std::exception& e) {
      // Logging this as an error also counts it, so an unreadable field turns the exit code to 1.
      hv::Log::error("a status field could not be read: {}", e.what());
    }
  }
  if (scenario) out += " scenario=" + scenario->scenarioName() + scenario->statusFields();
  return out;
}

// Prints a line whenever the game's own account of where the run is changes.
class ProgressPrinter {
 public:
  void poll(hv::Engine& engine, long frames) {
    std::string now = "scene \"" + engine.activeScene().name() + "\"";
    for (auto& r : hv::ProgressRegistry::reports())
      if (auto s = r(engine)) now += ", " + *s;
    // `last_` starts empty while `now` holds at least the scene's name, so the first call prints
    // in any case.
    if (now == last_) return;
    last_ = now;
    std::printf("frame %ld: %s\n", frames, now.c_str());
    // Output to a pipe or file is buffered in blocks, so without the flush the progress would show
    // up late.
    std::fflush(stdout);
  }

 private:
  std::string last_;
};

// Chooses where to start, sets up the optional stops, then steps frames. A saved slot goes before
// a named scene, and that before the registered startup hook. `scenario` is a reference to main's
// pointer, so main still has it for the status line when a frame throws.
void runFrames(hv::Engine& engine, hv::Backend& backend, const Options& opt, Report& report, hv::Scenario*& scenario) {
  // Nothing runs without a data folder; the engine has said why, and the status line follows.
  if (engine.startupFailed()) return;
  if (!opt.loadSlot.empty()) {
    auto& load = hv::SaveGameRegistry::load();
    if (!load) {
      hv::Log::error("--load: this build has no saved games");
      return;
    }
    load(engine, opt.loadSlot);
  } else if (!opt.scene.empty()) {
    auto& enter = hv::StartupRegistry::sceneEntry();
    // Without a registered entry function the scene is loaded directly. Failure either way logs an
    // error and ends the run with no frame stepped.
    bool entered = enter ? enter(engine, opt.scene) : engine.loadScene(opt.scene);
    if (!entered) {
      hv::Log::error("the scene \"{}\" could not be entered", opt.scene);
      return;
    }
  } else if (auto& hook = hv::StartupRegistry::hook()) {
    hook(engine);
  } else if (hv::SceneRegistry::find("MainMenuAlt")) {
    engine.loadScene("MainMenuAlt");
  }
  // Started only after the scene has been chosen above, and with the same seed that main gave the
  // engine.
  if (!opt.scenario.empty()) scenario = hv::Scenario::start(engine, *hv::ScenarioRegistry::find(opt.scenario), *opt.seed);

  std::optional<hv::StopCondition> until;
  if (opt.until) {
    if (auto& make = hv::StopConditionRegistry::timeOfDay()) until = make(*opt.until);
    else hv::Log::error("--until: this build has no school clock to stop at");
    // A missing clock ends the run here, since the loop would lack the stop it was asked for. A
    // missing save function below is only logged, and the run goes on.
    if (!until) return;
  }
  std::function<bool(hv::Engine&)> saveAt;
  if (opt.saveAtTime) {
    if (auto& make = hv::SaveGameRegistry::saveAt()) saveAt = make(*opt.saveAtTime, opt.saveAtSlot);
    else hv::Log::error("--save-at: this build has no saved games");
  }
  // True when neither a frame limit, a time of day nor a scenario will end the loop. Only such a
  // run prints progress; otherwise `progress` stays empty and no progress text is built.
  bool openEnded = engine.headless() && !opt.frames && !opt.until && !scenario;
  std::optional<ProgressPrinter> progress;
  if (openEnded) {
    std::printf("halvoreth: running headless with no window and no end; Ctrl+C (or SIGTERM) ends the run, saves the "
                "preferences and prints the status line. Progress follows.\n");
    std::fflush(stdout);
    progress.emplace();
  }

  // The limit is tested before the frame, so --frames 0 still enters the scene but steps nothing.
  while (!opt.frames || report.frames < *opt.frames) {
    if (stopSignal) {
      hv::Log::info("{} received: ending the run", stopSignal == SIGINT ? "SIGINT" : "SIGTERM");
      break;
    }
    // Events are pumped before the quit flag is read, so a quit requested while they are handled
    // ends the run without another step.
    if (!backend.pumpEvents() || engine.quitRequested()) break;
    engine.step(backend.frameTime());
    backend.endFrame();
    // Counted after the step and endFrame, so a frame that throws is not in the status line's
    // total.
    report.frames++;
    // While this is true the --until check below is held back. With both options set to 1200, the
    // run does not stop in a frame where the save function still reports true.
    bool saving = saveAt && saveAt(engine);
    if (progress) progress->poll(engine, report.frames);
    // Unlike --until, this exit does not wait for `saving`.
    if (scenario && scenario->outcome() != hv::Scenario::Outcome::Running) break;
    if (until && !saving) {
      auto c = until->check(engine);
      // Reaching the time is a normal end. A scenario still running then is not marked as failed,
      // because the test after the loop leaves out runs with --until.
      if (c.state == hv::StopCondition::State::Reached) break;
      if (c.state == hv::StopCondition::State::Unreachable) {
        // The time is padded to four digits, so 830 shows as 0830. Being an error, this end gives
        // exit code 1.
        hv::Log::error("--until {:04d}: the run can never reach \"{}\": {}", *opt.until, until->description, c.why);
        break;
      }
    }
  }
  // A scenario cut short by the frame limit or a quit never saw its end.
  if (scenario && scenario->outcome() == hv::Scenario::Outcome::Running && !opt.until)
    scenario->fail("the run ended before the scenario did");
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (auto exitNow = parseOptions(argc, argv, opt)) return *exitNow;
  // std::random_device yields an unsigned int, which on common platforms fills only the lower 32
  // bits; the clock's count mixed in can reach the upper ones as well.
  if (!opt.seed) opt.seed = static_cast<std::uint64_t>(std::random_device{}()) ^
                            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // Installed before the engine is built, so a signal during startup or scene loading is
  // remembered and ends the loop before its first frame.
  installStopSignals();

  hv::EngineConfig cfg;
  cfg.seed = *opt.seed;
  cfg.dataDir = opt.dataDir;
  cfg.contentDir = opt.contentDir;
  cfg.headless = opt.headless || !hv::BackendRegistry::window();
  if (!opt.headless && !hv::BackendRegistry::window()) hv::Log::warning("no window backend in this build; running headless");

  // Declared outside the try block, so the status line can still be printed when the engine fails
  // to start: zero frames and an empty scene name.
  Report report;
  try {
    hv::Engine engine(cfg);
    // Set before the backend is created, so the chosen level is already in place when the window
    // opens.
    if (opt.quality) hv::QualitySettings::of(engine).setLevel(*opt.quality);
    hv::BackendOptions bo;
    bo.fixedFrameTime = opt.dt;
    bo.screenshotPath = opt.screenshot;
    // Declared after the engine, and therefore destroyed before it, on a normal exit and on an
    // exception alike; it was created with a reference to that engine.
    std::unique_ptr<hv::Backend> backend;
    if (!cfg.headless) {
      // The first call fetches the registered factory, the second runs it. A null result skips the
      // run but not the status line, which then shows no frames and at least one error.
      backend = hv::BackendRegistry::window()(engine, bo);
      if (!backend) hv::Log::error("the window could not be opened");
      // Until a scene takes the cursor over, it follows what is on screen.
      else if (auto* ui = engine.system<hv::UiEventSystem>(); ui && engine.environment().deviceClass == hv::DeviceClass::Desktop)
        ui->autoCursor = true;
    } else {
      backend = hv::makeHeadlessBackend(engine, bo);
    }
    hv::Scenario* scenario = nullptr;
    if (backend) {
      try {
        runFrames(engine, *backend, opt, report, scenario);
      } catch (const std::exception& e) {
        hv::Log::error("the run stopped on an error: {}", e.what());
      }
      // Sits outside the run's own try block, so shutdown follows a failed run too. Its separate
      // handler lets the scene and fields still be gathered if shutdown throws.
      try {
        backend->shutdown();
      } catch (const std::exception& e) {
        hv::Log::error("the backend did not shut down cleanly: {}", e.what());
      }
    }
    report.scene = engine.activeScene().name();
    report.fields = gatherFields(engine, scenario);
    // The engine's end (the preferences written) comes before the line that counts its errors.
  } catch (const std::exception& e) {
    hv::Log::error("the game could not start: {}", e.what());
  }

  // Read once the engine's block has closed, so errors logged by its destructor are counted.
  int errors = static_cast<int>(hv::Log::errorCount());
  std::printf("frames=%ld scene=\"%s\"%s errors=%d\n", report.frames, report.scene.c_str(), report.fields.c_str(), errors);
  std::fflush(stdout);
  return errors > 0 ? 1 : 0;
}
