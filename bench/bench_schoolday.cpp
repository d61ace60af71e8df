// A whole school day headless, as `halvoreth --headless --until 1600` plays it: the new game on
// day 1 from 8:00 until the clock reads 16:00. Reports the wall time of the day, how many
// simulated seconds pass per real second (the goal is 100, `goal_ratio` is the share of it),
// the frame times' percentiles (the slowest 1% should stay under 1 ms: `p99_goal_ratio` is the
// 99th percentile over that, 1 or less meets it) and the process's peak resident memory
// (`rss_goal_ratio` against the 200 MB the day should stay under). The frames of the lessons,
// while students sit at their desks, are counted apart as well (`lesson_share` of the frames,
// their `lesson_p50_ms`/`lesson_p99_ms` and the rest's `other_p99_ms`): the school's seated
// hours cost differently from its walking ones, and the day's tail is where they differ.
//
// Then the school at ten times its people: the same start with a roster of 240 NPCs (the
// game's students copied under new names) against the game's own 24, how long each takes to
// reach its fifth frame and to shut down, and the cost of a frame per NPC over the first half
// hour of the day, side by side as a ratio (1 or less: the school scales linearly).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kDt = 1.0 / 60.0;
constexpr double kP99GoalMs = 1.0;
constexpr double kPeakRssGoalMb = 200.0;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double peakResidentMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The value below which that share of the samples lies.
double percentile(std::vector<double> v, double share) {
  if (v.empty()) return 0;
  auto at = static_cast<std::size_t>(share * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
  return v[at];
}

// Whether any NPC of the school sits at its desk in a lesson.
bool lessonInSession(GameScript* hub) {
  if (!hub) return false;
  for (const auto& ref : hub->listofnpcs)
    if (const Interactable* npc = ref.live(); npc && npc->isSitting && npc->CheckIfActivePathEquals(Schedule::TypeOfEvent::ClassTime)) return true;
  return false;
}

InGameTime* clockOf(hv::Engine& engine, InGameTime*& cached) {
  if (!cached) cached = engine.findObjectOfType<InGameTime>();
  return cached && cached->IsStarted() ? cached : nullptr;
}

void BM_WholeSchoolDay(benchmark::State& state) {
  hv::Log::setEcho(false);
  for (auto _ : state) {
    hv::Engine engine(bench::benchConfig("day", true, 3));
    hv::StartupRegistry::hook()(engine);
    std::vector<double> frameMs, lessonMs, otherMs;
    frameMs.reserve(30000);
    InGameTime* clock = nullptr;
    auto start = Clock::now();
    while (frameMs.size() < 60u * 60 * 60) {
      auto before = Clock::now();
      engine.step(kDt);
      frameMs.push_back(seconds(before) * 1000.0);
      (lessonInSession(GameScript::Singleton(engine)) ? lessonMs : otherMs).push_back(frameMs.back());
      if (InGameTime* c = clockOf(engine, clock); c && c->worldTime >= 1600) break;
    }
    double wall = seconds(start);
    GameScript* hub = GameScript::Singleton(engine);
    const double frames = static_cast<double>(frameMs.size());
    state.counters["frames"] = frames;
    state.counters["wall_s"] = wall;
    state.counters["sim_per_real"] = frames * kDt / wall;
    state.counters["goal_ratio"] = frames * kDt / wall / 100.0;
    state.counters["p50_ms"] = percentile(frameMs, 0.50);
    state.counters["p99_ms"] = percentile(frameMs, 0.99);
    state.counters["p99_goal_ratio"] = percentile(frameMs, 0.99) / kP99GoalMs;
    state.counters["lesson_share"] = static_cast<double>(lessonMs.size()) / frames;
    state.counters["lesson_p50_ms"] = percentile(lessonMs, 0.50);
    state.counters["lesson_p99_ms"] = percentile(lessonMs, 0.99);
    state.counters["other_p99_ms"] = percentile(otherMs, 0.99);
    state.counters["p99_9_ms"] = percentile(frameMs, 0.999);
    state.counters["max_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["gone"] = hub ? static_cast<double>(hub->goneStudents.size()) : 0;
    state.counters["peak_rss_mb"] = peakResidentMb();
    state.counters["rss_goal_ratio"] = peakResidentMb() / kPeakRssGoalMb;
  }
}
BENCHMARK(BM_WholeSchoolDay)->Unit(benchmark::kSecond)->Iterations(1);

// A content folder that is the game's own but for a roster of `npcs` NPCs: the game's people
// first, then its plain students again under numbered names until the count is reached.
std::string contentWithRoster(int npcs) {
  std::string source;
  {
    hv::EngineConfig c = bench::benchConfig("roster-probe", false);
    hv::Engine probe(c);
    source = probe.config().contentDir;
  }
  fs::path dir = fs::temp_directory_path() / ("halvoreth-bench-roster-" + std::to_string(npcs));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  for (const auto& e : fs::directory_iterator(source))
    if (e.path().filename() != "data") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  for (const auto& e : fs::directory_iterator(fs::path(source) / "data"))
    if (e.path().filename() != "ListOfNPCS.json") fs::create_symlink(e.path(), dir / "data" / e.path().filename());
  nlohmann::json roster;
  std::ifstream(fs::path(source) / "data" / "ListOfNPCS.json") >> roster;
  auto& list = roster["npcs"];
  std::vector<nlohmann::json> plain;
  for (const auto& n : list) {
    int id = n.value("npcID", 0);
    bool alone = std::all_of(n["schedules"].begin(), n["schedules"].end(), [](auto& s) { return s.value("npc", "").empty(); });
    if (id > 0 && id < 47 && alone) plain.push_back(n);
  }
  // The roster holds the player's entry as well as the NPCs.
  const int wanted = npcs + 1;
  for (int i = 0; static_cast<int>(list.size()) < wanted && !plain.empty(); ++i) {
    nlohmann::json copy = plain[static_cast<std::size_t>(i) % plain.size()];
    copy["npcID"] = 1000 + i;
    copy["npcName"] = copy["npcName"].get<std::string>() + " " + std::to_string(i / static_cast<int>(plain.size()) + 2);
    list.push_back(std::move(copy));
  }
  std::ofstream(dir / "data" / "ListOfNPCS.json") << roster.dump();
  return dir.string();
}

struct SchoolRun {
  double startSeconds = 0;  // from nothing to the fifth frame
  double frameMsPerNpc = 0;
  double quitSeconds = 0;
  double npcs = 0;
};

SchoolRun runSchool(const std::string& content, int frames) {
  SchoolRun r;
  hv::EngineConfig c = bench::benchConfig("scale", true, 3);
  c.contentDir = content;
  auto start = Clock::now();
  auto engine = std::make_unique<hv::Engine>(c);
  hv::StartupRegistry::hook()(*engine);
  for (int i = 0; i < 5; ++i) engine->step(kDt);
  r.startSeconds = seconds(start);
  GameScript* hub = GameScript::Singleton(*engine);
  r.npcs = hub ? static_cast<double>(hub->listofnpcs.size()) : 0;
  // The morning's first moments spawn and place everyone; the half hour after is the day.
  InGameTime* clock = nullptr;
  for (int i = 0; i < 600 && !clockOf(*engine, clock); ++i) engine->step(kDt);
  auto run = Clock::now();
  for (int i = 0; i < frames; ++i) engine->step(kDt);
  double ms = seconds(run) * 1000.0 / frames;
  r.frameMsPerNpc = r.npcs > 0 ? ms / r.npcs : 0;
  auto quit = Clock::now();
  engine.reset();
  r.quitSeconds = seconds(quit);
  return r;
}

void BM_SchoolAtTenTimesItsPeople(benchmark::State& state) {
  hv::Log::setEcho(false);
  const std::string small = contentWithRoster(24);
  const std::string large = contentWithRoster(240);
  constexpr int kFrames = 1800;  // half an hour of the school clock
  for (auto _ : state) {
    SchoolRun a = runSchool(small, kFrames);
    SchoolRun b = runSchool(large, kFrames);
    state.counters["npcs_small"] = a.npcs;
    state.counters["npcs_large"] = b.npcs;
    state.counters["start_s_small"] = a.startSeconds;
    state.counters["start_s_large"] = b.startSeconds;
    state.counters["quit_s_large"] = b.quitSeconds;
    state.counters["us_per_npc_small"] = a.frameMsPerNpc * 1000.0;
    state.counters["us_per_npc_large"] = b.frameMsPerNpc * 1000.0;
    state.counters["per_npc_ratio"] = a.frameMsPerNpc > 0 ? b.frameMsPerNpc / a.frameMsPerNpc : 0;
  }
  fs::remove_all(small);
  fs::remove_all(large);
}
BENCHMARK(BM_SchoolAtTenTimesItsPeople)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
