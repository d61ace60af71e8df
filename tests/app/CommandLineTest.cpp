// The command line and the process, judged as a shell sees the built game: its exit code and
// what it prints.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/RunGame.h"
#include "support/TestWorld.h"

namespace {

// Gives run options that keep their defaults except for the timeout. The refusal table allows 30
// seconds and the `--until` table 60, so a command line that is wrongly played instead of refused
// still comes back to the test as a failure.
hvtest::GameRunOptions withTimeout(double seconds) {
  hvtest::GameRunOptions o;
  o.timeoutSeconds = seconds;
  return o;
}

// A plain substring search, so the expected text decides how strict a check is: "clock=08" takes
// any minute from 0800 to 0859, while "frames=2 " with its trailing space does not take frames=20.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The status line: the last line of standard output.
std::string statusLine(const std::string& out) {
  // Trailing newlines go first: otherwise the search below would find the final newline and return
  // the empty text after it. "a\nframes=2 errors=0\n" gives "frames=2 errors=0".
  std::string s = out;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  auto nl = s.find_last_of('\n');
  // Output of a single line has no newline left and is returned whole; empty output gives an empty
  // line, in which no field is found.
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

}  // namespace

// Runs every row as a process of its own. Exit code 2 belongs to a refused command line; a run
// that starts and then meets an error ends with 1, as the tests further down expect.
TEST(CommandLine, each_value_out_of_its_range_is_refused_with_its_message_and_exit_code_2) {
  // `message` need only be part of standard error, so a short one pins the option and the quoted
  // value, and a longer one also pins the range that the player is told.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Several values sit just past a limit: 18446744073709551616 is 2^64, one more than an unsigned
  // 64-bit seed can hold, and "0860" has four digits and a valid hour but a minute of 60. Others
  // start with a good number and go wrong after it, such as "10abc", so a parser that stops at the
  // first bad character would fail here.
  const std::vector<Case> cases = {
      {{"--dt", "nan"}, "--dt: 'nan' is not a frame time above 0 and at most"},
      {{"--dt", "inf"}, "--dt: 'inf' is not a frame time"},
      {{"--dt", "0"}, "--dt: '0' is not a frame time"},
      {{"--dt", "-0.1"}, "--dt: '-0.1' is not a frame time"},
      {{"--dt", "0.5"}, "--dt: '0.5' is not a frame time above 0 and at most 0.3333 seconds"},
      {{"--dt", "0.01s"}, "--dt: '0.01s' is not a frame time"},
      {{"--frames", "-5"}, "--frames: '-5' is not a whole number of frames from 0 to 2147483647"},
      {{"--frames", "10abc"}, "--frames: '10abc' is not a whole number of frames"},
      {{"--frames", "99999999999"}, "--frames: '99999999999' is not a whole number of frames"},
      {{"--frames", ""}, "--frames: '' is not a whole number of frames"},
      {{"--seed", "-1"}, "--seed: '-1' is not a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed: '18446744073709551616' is not a whole number"},
      {{"--until", "-1"}, "--until: '-1' is not a time of day as HHMM from 0000 to 2359"},
      {{"--until", "08:30"}, "--until: '08:30' is not a time of day as HHMM"},
      {{"--until", "2500"}, "--until: '2500' is not a time of day as HHMM"},
      {{"--until", "2400"}, "--until: '2400' is not a time of day as HHMM"},
      {{"--until", "0860"}, "--until: '0860' is not a time of day as HHMM"},
      {{"--until", "8"}, "--until: '8' is not a time of day as HHMM"},
      {{"--until", "08300"}, "--until: '08300' is not a time of day as HHMM"},
      {{"--quality", "6"}, "--quality: '6' is not a quality level from 0 to 5"},
      {{"--quality", "-1"}, "--quality: '-1' is not a quality level"},
      {{"--quality", "02"}, "--quality: '02' is not a quality level"},
      {{"--content", "/nonexistent/halvoreth-content"}, "--content: '/nonexistent/halvoreth-content' is not a folder"},
      {{"--frames"}, "--frames"},
      {{"--no-such-option"}, "--no-such-option"},
      {{"--scene", "Game 2"}, "there is no scene \"Game 2\"; the scenes are: \"Game 1\", \"GirlRoom\", \"LibraryScene\", \"MainMenuAlt\""},
      {{"--scenario", "no-such-scenario"}, "there is no scenario \"no-such-scenario\"; the scenarios are: "},
  };
  auto data = hvtest::freshDir("cli-refused");
  for (const auto& c : cases) {
    // The shared options come first and the row's own last. For the row with a bare "--frames"
    // this order is the point: nothing follows it, so its value is really missing, where
    // "--headless" behind it could be read as the value.
    std::vector<std::string> args = {"--headless", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = hvtest::runGame(args, withTimeout(30));
    // Labels the row in failure messages. Some rows hold a single argument, so the size is checked
    // before the second is read.
    std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
    EXPECT_EQ(r.exitCode, 2) << what << "\n" << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << what << ": " << r.err;
    // "frames=" is part of the status line that a played run prints, so its absence from standard
    // output shows that the refusal came before any play.
    EXPECT_FALSE(has(r.out, "frames=")) << what << ": a refused command line ran the game";
  }
}

// The counterpart of the refusals above: a check that is one step too strict fails here, one too
// loose fails there. 18446744073709551615 is 2^64 - 1, the largest seed, and 0.3333 the longest
// frame time.
TEST(CommandLine, values_at_the_ends_of_their_ranges_are_taken) {
  auto data = hvtest::freshDir("cli-edges");
  struct Case {
    std::vector<std::string> args;
    std::string status;
  };
  // "--until 0000" is a valid time that the school day has already passed when its clock starts at
  // 08:00, so the run stops at once with clock=0800 and does not wait for midnight.
  const std::vector<Case> cases = {
      {{"--frames", "0"}, "frames=0 "},
      {{"--frames", "2", "--dt", "0.3333"}, "frames=2 "},
      {{"--frames", "2", "--dt", "1e-3"}, "frames=2 "},
      {{"--frames", "2", "--seed", "18446744073709551615"}, "frames=2 "},
      {{"--frames", "2", "--quality", "0"}, "frames=2 "},
      {{"--until", "0000", "--seed", "1"}, "clock=0800"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = hvtest::runGame(args);
    // `c.args[1]` is read without a size check, so each row of this table must have an option and
    // a value.
    EXPECT_TRUE(r.ok()) << c.args[0] << " " << c.args[1] << "\n" << r.err;
    EXPECT_TRUE(has(statusLine(r.out), c.status)) << c.args[0] << " " << c.args[1] << ": " << r.out;
  }
}

// Looks for fragments, not the whole text, so the help can be reworded freely as long as these
// names, defaults and ranges stay. A changed limit has to be changed here and in the range tables
// above.
TEST(CommandLine, help_says_what_each_option_does_with_its_default_and_range) {
  auto r = hvtest::runGame({"--help"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const char* part : {"--headless", "--frames N", "Range 0 to 2147483647", "--dt SECONDS", "Default 1/60",
                           "longest step of 0.3333 s", "--seed N", "--data-dir DIR", "preferences.json", "--content DIR",
                           "--screenshot FILE.png", "--quality N", "0 (Very Low) to 5 (Ultra)", "--until HHMM", "0000 to 2359", "--scene NAME", "\"Game 1\"",
                           "\"TownSceneCutscene\"", "--scenario NAME", "'list'", "Ctrl+C", "SIGTERM", "exit code"})
    EXPECT_TRUE(has(r.out, part)) << "help lacks '" << part << "':\n" << r.out;
}

// "list" is a value of `--scenario` that prints and exits with 0 instead of playing. The space
// after each expected name marks its end, so a longer name that merely begins the same way does
// not match.
TEST(CommandLine, scenario_list_prints_the_names_of_the_scenarios) {
  auto r = hvtest::runGame({"--scenario", "list"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "pick-up-and-throw ")) << r.out;
  EXPECT_TRUE(has(r.out, "tip-restart ")) << r.out;
}

TEST(CommandLine, a_scene_named_on_the_command_line_is_entered_as_the_game_enters_it) {
  // Each field is looked for separately in the status line, so their order there does not matter.
  struct Case {
    std::string scene;
    std::vector<std::string> fields;
  };
  // The school comes with its day: its NPCs and its clock, not an empty building.
  const std::vector<Case> cases = {
      {"Game 1", {"scene=\"Game 1\"", "clock=08", "npcs_in_school=24", "errors=0"}},
      {"GirlRoom", {"scene=\"GirlRoom\"", "errors=0"}},
      {"TownScene", {"scene=\"TownScene\"", "errors=0"}},
      {"LibraryScene", {"scene=\"LibraryScene\"", "errors=0"}},
      {"MainMenuAlt", {"scene=\"MainMenuAlt\"", "errors=0"}},
      {"TownSceneCutscene", {"scene=\"TownSceneCutscene\"", "errors=0"}},
  };
  auto data = hvtest::freshDir("cli-scenes");
  for (const auto& c : cases) {
    // At the default step of 1/60 s, 120 frames are two seconds of play: enough for the scene to
    // be entered and updated, while the school clock is still in its first hour, as "clock=08"
    // expects.
    auto r = hvtest::runGame({"--headless", "--frames", "120", "--seed", "1", "--data-dir", data, "--scene", c.scene});
    EXPECT_TRUE(r.ok()) << c.scene << "\n" << r.err;
    std::string status = statusLine(r.out);
    for (const auto& f : c.fields) EXPECT_TRUE(has(status, f)) << c.scene << ": no " << f << " in " << status;
  }
}

TEST(CommandLine, until_in_a_run_whose_clock_never_starts_is_an_error_within_seconds_not_a_hang) {
  // An empty roster: the school day cannot start, so no clock ever runs.
  auto emptyRoster = std::filesystem::path(hvtest::freshDir("cli-until-empty-roster"));
  // The whole content is copied so that the roster can be replaced without touching the folder the
  // other tests read.
  std::filesystem::copy(HV_TEST_CONTENT_DIR, emptyRoster, std::filesystem::copy_options::recursive);
  // The new roster is valid JSON with an empty list, so it parses and the run fails for want of
  // NPCs, not over a syntax error.
  std::ofstream(emptyRoster / "data" / "ListOfNPCS.json", std::ios::trunc) << "{\"npcs\": []}\n";
  struct Case {
    std::string what;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"a scene without a clock", {"--scene", "GirlRoom"}},
      {"an empty roster", {"--content", emptyRoster.string()}},
  };
  auto data = hvtest::freshDir("cli-until-never");
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--headless", "--until", "0830", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // A steady clock, because a change of the system time during the run would distort the
    // measured seconds.
    auto start = std::chrono::steady_clock::now();
    // The timeout is well above the 20 seconds allowed below: a run that is slow but does end is
    // reported with its own exit code and duration, and only a real hang shows as timed out.
    auto r = hvtest::runGame(args, withTimeout(60));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(r.timedOut) << c.what;
    // The code is 1 and not 2 because 0830 is a valid time; it is the run that cannot reach it.
    EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
    // The roster's own check may stop the game first; either way the run says why it ends.
    EXPECT_TRUE(has(r.err, "--until 0830: the run can never reach \"school clock reached 0830\": no school clock started") ||
                has(r.err, "the game stops: the NPC roster"))
        << c.what << ": " << r.err;
    EXPECT_FALSE(has(statusLine(r.out), "errors=0")) << c.what << ": " << r.out;
    EXPECT_LT(seconds, 20.0) << c.what;
  }
}

// 0812 lies past the 08:00 start, so the clock has to run to get there, and the space after it in
// the expected text means the run may not overshoot to a later minute.
TEST(CommandLine, until_stops_at_the_school_clock_it_names) {
  auto data = hvtest::freshDir("cli-until");
  auto r = hvtest::runGame({"--headless", "--until", "0812", "--seed", "2", "--data-dir", data});
  EXPECT_TRUE(r.ok()) << r.err;
  EXPECT_TRUE(has(statusLine(r.out), "clock=0812 ")) << r.out;
}

TEST(CommandLine, a_term_or_interrupt_signal_ends_a_headless_run_as_a_quit_does) {
  for (int sig : {SIGTERM, SIGINT}) {
    // The folder is named after the signal, so the second run cannot pass the preferences check
    // below with a file left by the first.
    auto data = hvtest::freshDir("cli-signal-" + std::to_string(sig));
    auto prefs = std::filesystem::path(data) / "preferences.json";
    // Neither `--frames` nor `--until` is given, so the signal is what ends this run; if it were
    // ignored, the timeout would show it.
    hvtest::GameRunOptions o;
    o.signalToSend = sig;
    // The run says how it can be ended before it plays: then it is up and signalled mid-run.
    o.signalWhenOutputHas = "school clock 08:00";
    auto r = hvtest::runGame({"--headless", "--seed", "1", "--data-dir", data}, o);
    EXPECT_FALSE(r.timedOut) << sig;
    // A process killed by the signal reports that signal here. Zero means the game caught it and
    // left by its own exit.
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal << " instead of ending the run";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "Ctrl+C")) << "an open-ended headless run does not say how to stop it:\n" << r.out;
    EXPECT_TRUE(has(statusLine(r.out), "scene=\"Game 1\"")) << r.out;
    EXPECT_TRUE(has(statusLine(r.out), "errors=0")) << r.out;
    // The folder started out fresh, so this file shows that the quit also saved the preferences.
    EXPECT_TRUE(std::filesystem::is_regular_file(prefs)) << "no preferences written at " << prefs;
  }
}

TEST(CommandLine, an_open_ended_headless_run_reports_each_game_hour) {
  auto data = hvtest::freshDir("cli-progress");
  hvtest::GameRunOptions o;
  o.signalToSend = SIGTERM;
  // The signal waits for the 09:00 line, so the run cannot be stopped before the hour under test
  // has been reported.
  o.signalWhenOutputHas = "school clock 09:00";
  // Long frames bring the first game hour round in a few hundred frames.
  auto r = hvtest::runGame({"--headless", "--seed", "1", "--dt", "0.3333", "--data-dir", data}, o);
  EXPECT_TRUE(r.ok()) << r.err;
  EXPECT_TRUE(has(r.out, "scene \"Game 1\", school clock 08:00\n")) << r.out;
  EXPECT_TRUE(has(r.out, "scene \"Game 1\", school clock 09:00\n")) << r.out;
}

TEST(CommandLine, an_error_in_the_exits_own_writes_is_counted_in_the_status_line_that_follows_it) {
  // The data folder turns into a file while the game runs, so the preferences cannot be saved
  // at exit: that error must show in the status line and the exit code.
  auto data = std::filesystem::path(hvtest::freshDir("cli-exit-write")) / "data";
  hvtest::GameRunOptions o;
  o.signalToSend = SIGTERM;
  // Must come after the swap, which waits at most about 2 seconds for the folder (200 polls of 10
  // ms) and 0.3 seconds more. With an earlier signal the game could save before its folder is
  // gone.
  o.signalAfterSeconds = 4;
  // The swap needs its own thread because `runGame` returns only once the game has ended.
  std::thread swap([&] {
    // The number of polls is bounded so that `join` still returns when the game never makes the
    // folder.
    for (int i = 0; i < 200 && !std::filesystem::is_directory(data); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The folder has to go first, since a file cannot be opened for writing under the name of an
    // existing folder.
    std::filesystem::remove_all(data);
    std::ofstream(data) << "not a folder";
  });
  auto r = hvtest::runGame({"--headless", "--seed", "1", "--data-dir", data.string()}, o);
  // Joined before the test leaves: the thread uses `data` by reference, and destroying a thread
  // that is still joinable ends the whole test process.
  swap.join();
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(has(r.err, data.string())) << r.err;
  std::string status = statusLine(r.out);
  EXPECT_TRUE(has(status, "frames=")) << "the status line is not the last line:\n" << r.out;
  EXPECT_FALSE(has(status, "errors=0")) << status;
}

// The exit code must be 1 with no signal: an uncaught exception would end the process by SIGABRT
// instead.
TEST(CommandLine, a_missing_input_map_is_a_clear_error_with_the_status_line_and_a_nonzero_exit_not_an_abort) {
  auto content = std::filesystem::path(hvtest::freshDir("cli-no-input-map"));
  std::filesystem::copy(HV_TEST_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  std::filesystem::remove(content / "data" / "PlayerMovementMap.json");
  auto data = hvtest::freshDir("cli-no-input-map-data");
  auto r = hvtest::runGame({"--headless", "--frames", "30", "--data-dir", data, "--content", content.string()});
  EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_TRUE(has(r.err, "PlayerMovementMap")) << r.err;
  // Both checks are needed. The next one alone would also hold for a run that printed no status
  // line at all; together they require a line that counts at least one error.
  EXPECT_TRUE(has(statusLine(r.out), "errors=")) << r.out;
  EXPECT_FALSE(has(statusLine(r.out), "errors=0")) << r.out;
}
