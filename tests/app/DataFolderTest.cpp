// The game as its own process against a data folder that fights back: names too long, places it
// cannot write, a full disk, a linked preferences file, damaged preferences with every copy
// name taken, leftovers of killed runs, and a second game at once. Nothing the player had may
// be lost, and any write that failed ends the run with a non-zero exit.
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/Files.h"
#include "platform/data/Preferences.h"
#include "support/RunGame.h"
#include "support/TestWorld.h"

namespace {
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) { return hv::Files::readText(p.string()).value_or("<missing>"); }

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A process number no process can have.
std::string deadPid() {
  long pidMax = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  return std::to_string(pidMax + 1);
}

// The game's writes fail as on a full disk while this lives (a file-size limit of nothing,
// passed on to the game's process); the signal it raises is ignored, so the write just fails.
class FullDisk {
 public:
  FullDisk() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &signal_);
    ::getrlimit(RLIMIT_FSIZE, &limit_);
    rlimit none = limit_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &limit_);
    ::sigaction(SIGXFSZ, &signal_, nullptr);
  }

 private:
  rlimit limit_{};
  struct sigaction signal_ {};
};

struct Row {
  const char* what;
  // Prepares the folders under `root` and gives the options naming them.
  std::function<std::vector<std::string>(const fs::path& root)> setUp;
  int exitCode;
  std::string stderrHas;
  std::function<void(const fs::path& root)> nothingLost = [](const fs::path&) {};
  bool fullDisk = false;
};

std::vector<std::string> dataDir(const fs::path& p) { return {"--data-dir", p.string()}; }

TEST(DataFolder, every_failed_write_ends_the_run_non_zero_and_nothing_the_player_had_is_lost) {
  const std::string damaged = "{\"Volume\": 1e300, \"Name\": \"kept\"}";
  const std::vector<Row> rows = {
      {"a folder name over 255 bytes", [](const fs::path& root) { return dataDir(root / std::string(256, 'x')); },
       1, "File name too long"},
      {"a path over the system's limit",
       [](const fs::path& root) {
         std::string deep = root.string();
         while (deep.size() <= PATH_MAX) deep += "/" + std::string(250, 'd');
         return dataDir(deep);
       },
       1, "File name too long"},
      {"a file where the folder should be",
       [](const fs::path& root) {
         write(root / "data", "the player's notes");
         return dataDir(root / "data");
       },
       1, "cannot create folder", [](const fs::path& root) { EXPECT_EQ(readAll(root / "data"), "the player's notes"); }},
      // Root may write anywhere chmod forbids; nothing can be made in a process's /proc folder.
      {"a folder nothing can be written in", [](const fs::path&) { return dataDir("/proc/self"); }, 1,
       "cannot write '/proc/self/preferences.json'"},
      {"a folder in the preferences file's place",
       [](const fs::path& root) {
         write(root / "data/preferences.json/mine.txt", "mine");
         return dataDir(root / "data");
       },
       1, "it is not a regular file",
       [](const fs::path& root) { EXPECT_EQ(readAll(root / "data/preferences.json/mine.txt"), "mine"); }},
      {"a full disk",
       [](const fs::path& root) {
         write(root / "data/preferences.json", "{\"Volume\": 3}");
         return dataDir(root / "data");
       },
       1, "cannot write",
       [](const fs::path& root) {
         EXPECT_EQ(readAll(root / "data/preferences.json"), "{\"Volume\": 3}");
         EXPECT_EQ(hv::Files::list((root / "data").string()), std::vector<std::string>{"preferences.json"});
       },
       true},
      {"preferences linked to a file elsewhere",
       [](const fs::path& root) {
         write(root / "synced/prefs.json", "{\"Volume\": 3}");
         fs::create_directories(root / "data");
         fs::create_symlink(root / "synced/prefs.json", root / "data/preferences.json");
         return dataDir(root / "data");
       },
       0, "",
       [](const fs::path& root) {
         EXPECT_TRUE(fs::is_symlink(root / "data/preferences.json")) << "the link is kept";
         EXPECT_EQ(hv::Preferences((root / "synced/prefs.json").string()).getInt("Volume"), 3);
       }},
      {"a preference past a float's range",
       [&](const fs::path& root) {
         write(root / "data/preferences.json", damaged);
         return dataDir(root / "data");
       },
       0, "out of range", [&](const fs::path& root) { EXPECT_EQ(readAll(root / "data/preferences.json.corrupt-1"), damaged); }},
      {"damaged preferences with every copy name taken",
       [&](const fs::path& root) {
         const auto now = fs::file_time_type::clock::now();
         for (int n = 1; n <= 999; ++n) {
           const fs::path copy = root / ("data/preferences.json.corrupt-" + std::to_string(n));
           write(copy, "copy");
           fs::last_write_time(copy, now - std::chrono::minutes(n == 7 ? 900 : 10));
         }
         write(root / "data/preferences.json", damaged);
         return dataDir(root / "data");
       },
       0, "in place of the oldest kept copy",
       [&](const fs::path& root) {
         EXPECT_EQ(readAll(root / "data/preferences.json.corrupt-7"), damaged);
         EXPECT_EQ(readAll(root / "data/preferences.json.corrupt-8"), "copy");
         EXPECT_FALSE(hv::Preferences((root / "data/preferences.json").string()).hasKey("Volume"));
       }},
      {"a killed run's half-written screenshot and preferences",
       [](const fs::path& root) {
         write(root / ("shots/.shot.png.tmp-" + deadPid() + "-0badf00d"), "partial picture");
         write(root / ("data/.preferences.json.tmp-" + deadPid() + "-0badf00d"), "{\"Vol");
         auto args = dataDir(root / "data");
         args.insert(args.end(), {"--screenshot", (root / "shots/shot.png").string()});
         return args;
       },
       0, "",
       [](const fs::path& root) {
         EXPECT_EQ(hv::Files::list((root / "shots").string()), std::vector<std::string>{"shot.png"});
         EXPECT_FALSE(fs::exists(root / "shots" / (".shot.png.tmp-" + deadPid() + "-0badf00d")));
         EXPECT_EQ(hv::Files::list((root / "data").string()), std::vector<std::string>{"preferences.json"});
         EXPECT_FALSE(fs::exists(root / "data" / (".preferences.json.tmp-" + deadPid() + "-0badf00d")));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path root = hvtest::freshDir("data-folder");
    std::vector<std::string> args = {"--headless", "--frames", "2", "--seed", "1"};
    for (auto& a : row.setUp(root)) args.push_back(a);
    hvtest::GameRun r;
    {
      std::optional<FullDisk> full;
      if (row.fullDisk) full.emplace();
      r = hvtest::runGame(args);
    }
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.signal, 0) << "never an abort";
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    EXPECT_NE(r.out.find("errors="), std::string::npos) << "the status line still comes: " << r.out;
    EXPECT_NE(r.err.find(row.stderrHas), std::string::npos) << r.err;
    if (row.exitCode == 0) {
      EXPECT_NE(r.out.find("errors=0"), std::string::npos) << r.out;
    }
    row.nothingLost(root);
    fs::remove_all(root);
  }
}

// The first game is this test process, paused between writing its preferences' temporary file
// and renaming it; the second is the real game starting in the same folder meanwhile.
TEST(DataFolder, a_second_game_starting_while_the_first_saves_leaves_that_save_alone) {
  const fs::path data = hvtest::freshDir("data-folder-two");
  write(data / "preferences.json", "{\"Volume\": 3}");
  hvtest::GameRun second;
  bool temporarySurvived = false;
  hv::Files::setBeforeRenameHook([&](const std::string& temp) {
    second = hvtest::runGame({"--headless", "--frames", "2", "--seed", "1", "--data-dir", data.string()});
    temporarySurvived = fs::exists(temp);
    return true;
  });
  bool saved = false;
  {
    hv::Preferences first((data / "preferences.json").string());
    first.setInt("Volume", 7);
    saved = first.save();
  }
  hv::Files::setBeforeRenameHook(nullptr);

  EXPECT_TRUE(second.ok()) << second.err;
  EXPECT_TRUE(temporarySurvived) << "the second game's start-up clean-up took the first one's save";
  EXPECT_TRUE(saved);
  EXPECT_EQ(hv::Preferences((data / "preferences.json").string()).getInt("Volume"), 7);
  EXPECT_EQ(hv::Files::list(data.string()), std::vector<std::string>{"preferences.json"});
  fs::remove_all(data);
}

}  // namespace
