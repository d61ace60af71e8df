// A whole school day headless, as `halvoreth --headless --until 1600` plays it: the new game on
// day 1 from 8:00 until the clock reads 16:00. Reports the wall time of the day, how many
// simulated seconds pass per real second (the goal is 100, `goal_ratio` is the share of it),
// the frame times' percentiles (the slowest 1% should stay under 1 ms: `p99_goal_ratio` is the
// 99th percentile over that, 1 or less meets it) and the process's peak resident memory
// (`rss_goal_ratio` against the 200 MB the day should stay under). The frames of the lessons,
// while students sit at their desks, are counted apart as well (`lesson_share` of the frames,
// their `lesson_p50_ms`/`lesson_p99_ms` and the rest's `other_p99_ms`): the school's seated
// hours cost differently from its walking ones, and the day's tail is where they differ.
// The machine the benchmark runs on may be shared: the `cpu_` figures count the CPU time the
// game spent (the day's frames on its own thread, the schools' frames in the whole process),
// which other programs' load hardly moves, where the wall clock's figures take every wait.
//
// Then the school at ten times its people: the same start with a roster of 240 NPCs (the
// game's students copied under new names) against the game's own 24, how long each takes to
// reach its fifth frame and to shut down, and the cost of a frame per NPC over the first half
// hour of the day, side by side as a ratio (1 or less: the school scales linearly). The two
// schools are open at once and take turns.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>
#include <time.h>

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

double cpuSeconds(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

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
    std::vector<double> frameMs, cpuMs, lessonMs, otherMs;
    frameMs.reserve(30000);
    cpuMs.reserve(30000);
    InGameTime* clock = nullptr;
    auto start = Clock::now();
    const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    while (frameMs.size() < 60u * 60 * 60) {
      auto before = Clock::now();
      const double cpuBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      engine.step(kDt);
      cpuMs.push_back((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore) * 1000.0);
      frameMs.push_back(seconds(before) * 1000.0);
      (lessonInSession(GameScript::Singleton(engine)) ? lessonMs : otherMs).push_back(frameMs.back());
      if (InGameTime* c = clockOf(engine, clock); c && c->worldTime >= 1600) break;
    }
    double wall = seconds(start);
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
    GameScript* hub = GameScript::Singleton(engine);
    const double frames = static_cast<double>(frameMs.size());
    state.counters["frames"] = frames;
    state.counters["wall_s"] = wall;
    state.counters["sim_per_real"] = frames * kDt / wall;
    state.counters["goal_ratio"] = frames * kDt / wall / 100.0;
    state.counters["p50_ms"] = percentile(frameMs, 0.50);
    state.counters["p99_ms"] = percentile(frameMs, 0.99);
    state.counters["cpu_sim_per_real"] = frames * kDt / cpu;
    state.counters["cpu_p50_ms"] = percentile(cpuMs, 0.50);
    state.counters["cpu_p99_ms"] = percentile(cpuMs, 0.99);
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
  // One folder per process: benchmarks run side by side must not clear each other's roster.
  fs::path dir = fs::temp_directory_path() / ("halvoreth-bench-roster-" + std::to_string(npcs) + "-" + std::to_string(getpid()));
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

// One school's engine, brought to its day's start, and what its frames have cost so far.
struct School {
  std::unique_ptr<hv::Engine> engine;
  double startSeconds = 0;  // from nothing to the fifth frame
  double npcs = 0;
  double frameSeconds = 0, cpuSeconds = 0;
  int frames = 0;

  double usPerNpc(double total) const { return npcs > 0 && frames > 0 ? total * 1e6 / frames / npcs : 0; }
};

School openSchool(const std::string& content) {
  School s;
  hv::EngineConfig c = bench::benchConfig("scale", true, 3);
  c.contentDir = content;
  auto start = Clock::now();
  s.engine = std::make_unique<hv::Engine>(c);
  hv::StartupRegistry::hook()(*s.engine);
  for (int i = 0; i < 5; ++i) s.engine->step(kDt);
  s.startSeconds = seconds(start);
  GameScript* hub = GameScript::Singleton(*s.engine);
  s.npcs = hub ? static_cast<double>(hub->listofnpcs.size()) : 0;
  // The morning's first moments spawn and place everyone; the half hour after is the day.
  InGameTime* clock = nullptr;
  for (int i = 0; i < 600 && !clockOf(*s.engine, clock); ++i) s.engine->step(kDt);
  return s;
}

// Kept out of line so that a profiler can count the frames alone: callgrind's
// `--collect-atstart=no --toggle-collect='*runFrames*'` leaves out the schools' start-up.
[[gnu::noinline]] void runFrames(School& s, int frames) {
  auto run = Clock::now();
  const double cpuRun = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  for (int i = 0; i < frames; ++i) s.engine->step(kDt);
  s.cpuSeconds += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuRun;
  s.frameSeconds += seconds(run);
  s.frames += frames;
}

double quitSeconds(School& s) {
  auto quit = Clock::now();
  s.engine.reset();
  return seconds(quit);
}

void BM_SchoolAtTenTimesItsPeople(benchmark::State& state) {
  hv::Log::setEcho(false);
  const std::string small = contentWithRoster(24);
  const std::string large = contentWithRoster(240);
  constexpr int kFrames = 1800;  // half an hour of the school clock
  constexpr int kSlice = 60;     // a minute of it
  for (auto _ : state) {
    School a = openSchool(small);
    School b = openSchool(large);
    // The two schools take turns a minute at a time, so that a change in the machine's load
    // while they run weighs on both alike instead of on whichever ran through it.
    for (int done = 0; done < kFrames; done += kSlice) {
      runFrames(a, kSlice);
      runFrames(b, kSlice);
    }
    state.counters["npcs_small"] = a.npcs;
    state.counters["npcs_large"] = b.npcs;
    state.counters["start_s_small"] = a.startSeconds;
    state.counters["start_s_large"] = b.startSeconds;
    state.counters["us_per_npc_small"] = a.usPerNpc(a.frameSeconds);
    state.counters["us_per_npc_large"] = b.usPerNpc(b.frameSeconds);
    state.counters["per_npc_ratio"] = a.frameSeconds > 0 ? b.usPerNpc(b.frameSeconds) / a.usPerNpc(a.frameSeconds) : 0;
    state.counters["cpu_us_per_npc_small"] = a.usPerNpc(a.cpuSeconds);
    state.counters["cpu_us_per_npc_large"] = b.usPerNpc(b.cpuSeconds);
    state.counters["cpu_per_npc_ratio"] = a.cpuSeconds > 0 ? b.usPerNpc(b.cpuSeconds) / a.usPerNpc(a.cpuSeconds) : 0;
    quitSeconds(a);
    state.counters["quit_s_large"] = quitSeconds(b);
  }
  fs::remove_all(small);
  fs::remove_all(large);
}
BENCHMARK(BM_SchoolAtTenTimesItsPeople)->Unit(benchmark::kSecond)->Iterations(1);

// One school alone, for profiling what a roster of a given size costs per NPC: the same start and
// half hour as above, but only the one school runs (`--benchmark_filter=BM_OneSchool/240`).
void BM_OneSchool(benchmark::State& state) {
  hv::Log::setEcho(false);
  const std::string content = contentWithRoster(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    School s = openSchool(content);
    runFrames(s, 1800);
    state.counters["npcs"] = s.npcs;
    state.counters["us_per_npc"] = s.usPerNpc(s.frameSeconds);
    state.counters["cpu_us_per_npc"] = s.usPerNpc(s.cpuSeconds);
    quitSeconds(s);
  }
  fs::remove_all(content);
}
BENCHMARK(BM_OneSchool)->Arg(24)->Arg(240)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
