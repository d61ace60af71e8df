// Every registered scenario, played by the built game headless, ends with the status fields its
// capability promises. A new scenario adds its row; one without a row fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunGame.h"
#include "support/TestWorld.h"
#include "platform/data/Files.h"

namespace {

// Changes the time limit alone; the other run options keep their defaults.
hvtest::GameRunOptions withTimeout(double seconds) {
  hvtest::GameRunOptions o;
  o.timeoutSeconds = seconds;
  return o;
}

// Fields each scenario's status line must carry (besides errors=0 and a zero exit).
const std::map<std::string, std::vector<std::string>> kExpected = {
    {"attend-class", {"class=1", "class_clock=0925", "results=everyone"}},
    {"body-found-police-call",
     {"scene=\"GirlRoom\"", "police_called=", "police_arrived=", "investigation=Arrival,CorpseDiscovery,", "arrested=0",
      "ending=evening", "day_committed=1", "committed_dead=1"}},
    {"bleeding-pool", {"blood_pools=1", "pools_laid=1", "can_report=1", "police_called=1"}},
    {"corvin-cheese",
     {"scene=\"Game 1\"", "tasks_known=[]", "tasks_done=[\"Corvin Pumble\"]", "reputation=10", "cheese_hat=1", "hint=QuestCompleted"}},
    {"book-at-home", {"scene=\"GirlRoom\"", "place=HouseMorning", "day=3", "curse=1/3", "banner=Wednesday/14"}},
    {"day-to-bed", {"scene=\"GirlRoom\"", "place=HouseMorning", "day=2", "ending=none"}},
    {"detection-arrow", {"in_hand=Knife", "arrow=hidden", "reactions=1"}},
    {"detection-arrow-shown", {"in_hand=Knife", "arrow=shown"}},
    {"ending-arrested", {"ending=tip:Arrested", "task=1", "revive=1", "gameover_screen=0"}},
    {"ending-game-over", {"ending=gameover", "frozen=1", "tips=0", "menu_button=1"}},
    {"ending-told", {"ending=tip:OnTold", "task=1", "revive=1", "gameover_screen=0"}},
    {"ending-trespassing-told", {"ending=tip:OnTrespassingTold", "task=1", "revive=1", "gameover_screen=0"}},
    {"ending-were-arrested", {"ending=tip:WereArrested", "task=1", "revive=1", "gameover_screen=0"}},
    {"fence-trap",
     {"prompt=\"Interact\"", "loose=1", "unscrew_seconds=5.2", "leaning=1", "led=1", "fence_fell=1", "player_leaning=0", "npcs_dead=1"}},
    {"frame-bag", {"gloves=worn", "prints=0", "prompt=\"Interact\"", "framed=owner", "slots=-,-,-,-"}},
    {"investigation-screen",
     {"investigation=Arrival,CorpseDiscovery,FramedCharacterWeaponDiscovery,WeaponDiscovery,FingerprintDiscovery,"
      "PlayerDetectedByCamera,PlayerDetectedByMetalDetector,WitnessAccusation,PoliceConclusion,Arrest",
      "presses=10", "ending=gameover:Arrested"}},
    {"investigation-screen-hold", {"held=Arrival", "investigation=Arrival"}},
    {"knife-kill-then-class",
     {"scene=\"Game 1\"",
      "investigation=Arrival,CorpseDiscovery,WeaponDiscovery,FingerprintDiscovery,PlayerClothingBloody,PoliceConclusion,Arrest",
      "arrested=1", "ending=gameover:Arrested", "day_committed=0"}},
    {"knife-kill-from-behind",
     {"scene=\"Game 1\"", "clock=1600", "npcs_in_school=0", "npcs_gone=23", "npcs_dead=1", "died_today=1", "bodies=1",
      "body_states=Dead", "hidden_bodies=0", "bloody_tools_carried=1", "player_blood=1", "sanity=75", "reputation=0"}},
    {"locker-hide",
     {"scene=\"Game 1\"", "clock=0910", "npcs_dead=1", "pulled=1", "bodies=1", "bodies_lying=0", "bodies_in_lockers=1"}},
    {"locker-hide-pulling", {"scene=\"Game 1\"", "npcs_dead=1", "pulled=1", "prompt=\"Hide\"", "bodies=1", "bodies_lying=1"}},
    {"leave-school", {"summary=1", "buttons=001", "day_committed=1", "committed_dead=0"}},
    {"metal-detector",
     {"alarm_sounding=1", "alarm=1", "spotted_by_detector=1", "camera_in_sight=1", "camera_before_knife=0", "spotted_by_camera=1"}},
    {"lunch-on-the-benches", {"sitting=1", "lunch_in_hand=1", "sticks=1", "pose=EatingBento"}},
    {"mop-in-hand", {"slots=-,-,-,-,Mop", "mop_on_floor=1", "mop_bound=1", "question_mark=1", "faces_camera=1"}},
    {"morning-prompt", {"clock=0805", "victim_window=closed", "prompt=\"Screwdriver\"", "key=Q", "hold=0.5", "slots=-,-,-,-", "tab=closed"}},
    {"npc-endings", {"bodies=3", "body_states=2,1,6", "caught_fire=1", "npcs_dead=2"}},
    {"quellor-katana", {"katana_carried=0", "hunter_dead=1", "bloody_tools_lying=1"}},
    {"responsible-chase", {"scene=\"Game 1\"", "witnesses=1", "reputation=-20", "tips=1", "ending=tip:WereArrested"}},
    {"puppet-eliminates-rival",
     {"victim_dead=1", "hunter_dead=1", "bloody_tools_lying=1", "puppet_eliminated=1", "achievement_20=1"}},
    {"police-call-then-class",
     {"countdown=03:00", "countdown_later=02:57", "presses=4", "countdown_running=0", "investigated=1"}},
    {"police-call-then-class-texts",
     {"countdown=03:00", "countdown_later=02:57", "presses=3", "countdown_running=0", "investigated=0"}},
    {"pause-main-page", {"page=main", "timescale=0"}},
    {"pause-saves", {"page=saves", "timescale=0"}},
    {"pause-settings", {"page=settings", "timescale=0"}},
    {"pause-save", {"scene=\"Game 1\"", "clock=10", "day=1", "place=School", "saved=Slot1", "menu=closed", "timescale=1",
                    "npcs_in_school=24", "npcs_gone=0", "npcs_dead=0"}},
    {"open-door",
     {"prompt=\"Door\"", "stopped_by_door=1", "opened=1", "walked_through=1", "hint=\"It's locked.\"", "locked=1",
      "locked_door_open=0", "library_door_open=1"}},
    {"pick-up-and-throw", {"picked=Knife@1", "slots=-,-,-,-", "thrown=1", "noise=1"}},
    {"poisoned-lunch",
     {"poison=carried", "lunch_on_seat=1", "spoiled=1", "poison_left=0", "poisoned=1", "body_state=7", "npcs_dead=1"}},
    {"stalker", {"stalker=\"Ilvar Nemby\"", "watched=1", "watch_distance_within_5=1", "faces_player=1", "followed=1"}},
    {"sleep-in-bed", {"scene=\"GirlRoom\"", "place=HouseMorning", "day=3", "banner=Wednesday/14", "ending=none"}},
    {"smash-kill-then-class",
     {"scene=\"GirlRoom\"", "investigation=Arrival,CorpseDiscovery,WeaponDiscovery,UnableToLinkToCrimes,PoliceConclusion",
      "arrested=0", "ending=evening", "day_committed=1", "committed_dead=1"}},
    {"syringe-knockout",
     {"scene=\"Game 1\"", "clock=1600", "npcs_in_school=0", "npcs_gone=23", "npcs_dead=0", "died_today=0", "bodies=1",
      "body_states=Tranquilized", "hidden_bodies=0", "blood_pools=0", "bloody_tools_carried=0", "player_blood=0", "sanity=75", "reputation=0"}},
    {"trespassing", {"trespassing_before=0", "trespassing_in_doorway=0", "trespassing=1", "trespassing_after=0"}},
    {"thrown-item-heard", {"puzzled=1", "question_mark=1", "faced=1", "walked=1", "back=1", "listener_cost=0"}},
    {"thrown-item-out-of-sight", {"listener_distracted=0", "reactions=0", "reputation=0"}},
    {"thrown-tool-evidence", {"evidence_after_throw=1", "evidence_after_pick_up=0", "slots=Knife,-,-,-"}},
    {"talk-come-with-me",
     {"scene=\"Game 1\"", "camera=shoulder", "halted=1", "greeting=first_line", "answer=alr", "following=1", "ring_over_head=1",
      "followed=1", "following_after=0", "ring_after=0", "parting=iHavetogo", "talking=0"}},
    {"teacher-chase", {"scene=\"Game 1\"", "witnesses=1", "reputation=-20", "tips=1", "ending=tip:Arrested"}},
    {"tip-restart", {"clock=0800", "day=1", "tips=1"}},
    {"witness-shock", {"shocked=1", "speech=1", "reputation_cost=10"}},
    {"senpai-sees-crime",
     {"scene=\"Game 1\"", "senpai=\"Adelrik Prane\"", "camera=senpai-head", "tip_after=3.5", "tip=SenpaiSawPlayerCrime",
      "button=RestartGame", "errors=0"}},
    {"witnessed-kill",
     {"scene=\"Game 1\"", "clock=08", "npcs_dead=1", "witnesses=1", "reputation=-20", "tips=1", "ending=tip:OnTold"}},
    {"witnessed-kill-shock", {"shocked=1", "speech=1"}},
    {"witnessed-kill-restart", {"clock=0800", "day=1", "npcs_dead=0", "reputation=0", "ending=none"}},
};

// Numeric fields that must reach at least a value.
const std::map<std::string, std::map<std::string, int>> kAtLeast = {
    {"knife-kill-from-behind", {{"blood_pools", 1}}},
    {"trespassing", {{"witnesses", 1}}},
    {"open-door", {{"classroom_doors_opened_by_students", 1}}},
};

// Two clock fields (HHMM) of a scenario that must lie a number of game minutes apart.
struct MinutesApart {
  // Both are status field names without the equals sign. The difference is taken as `to` minus
  // `from`, so swapping them turns the sign.
  const char* from;
  const char* to;
  // An exact distance, not a minimum as in kAtLeast.
  int minutes;
};
const std::map<std::string, MinutesApart> kMinutesApart = {
    // The police's 180 scaled seconds, at the day's minute of game time per second.
    {"body-found-police-call", {"police_called", "police_arrived", 180}},
};

// Returns the number after " name=", or -1 when the field is absent. The leading space keeps a
// short name from matching the tail of a longer one, and it also means that a field at the very
// start of the line is not found.
int numberField(const std::string& status, const std::string& name) {
  auto at = status.find(" " + name + "=");
  if (at == std::string::npos) return -1;
  // The 2 skips the space and the equals sign: for "blood_pools" the offset is 11 + 2, which lands
  // on the first digit. atoi reads in base ten and stops at the first non-digit, so a clock of
  // 0905 comes back as 905.
  return std::atoi(status.c_str() + at + name.size() + 2);
}

// Takes the first word of each non-empty line as a scenario name, so text after the first space
// may change freely. The exit code is not looked at here; a run that prints nothing gives an empty
// list, which the caller has to check.
std::vector<std::string> listedScenarios() {
  auto r = hvtest::runGame({"--scenario", "list"});
  std::vector<std::string> names;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

// Works on its own copy, so the caller's output stays whole for failure messages. Trailing
// newlines go first, since otherwise the text after the last one would be empty: "a\nb\n" gives
// "b". Output of newlines alone gives an empty string.
std::string lastLine(std::string s) {
  while (!s.empty() && s.back() == '\n') s.pop_back();
  auto nl = s.find_last_of('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

// Scenarios that play the whole day to its end: their own tests, with the seed and end time
// their capability was written for, so the sanitizer stage can leave them out as it leaves out
// the other whole-day runs.
const std::map<std::string, std::vector<std::string>> kWholeDay = {
    {"knife-kill-from-behind", {"--seed", "3", "--until", "1600"}},
    {"syringe-knockout", {"--seed", "3", "--until", "1600"}},
    // Three game hours of the police's countdown.
    {"body-found-police-call", {"--seed", "1"}},
    // The afternoon's groups, where the student asked along stands apart from the crowd.
    {"talk-come-with-me", {"--seed", "3"}},
};

// A save made at home in the evening of `day`, the rival spared `streak` days in a row.
std::string eveningSave(int day, int streak, const std::string& prisoner = "") {
  // The line breaks inside the raw strings fall between JSON members, where they are plain
  // whitespace. The two numbers are inserted unquoted, while `prisoner` goes between quotes
  // without escaping, so it must hold no quote or backslash. With currentPlace 2 the game opens at
  // home, as the HomeEnding test checks, where the school save of the command line test has 1.
  return R"({"gameVersion":60,"charName":"Lirette Quenby","headAccessory":"","faceAccessory":"",
 "mindControlledCharInfo":{"doesExist":false,"characterName":""},"reputationData":{"currentReputation":0,"dynamicReputation":0},
 "ingameMoney":5,"dayCount":)" + std::to_string(day) + R"(,"notKillingRivalStreak":)" + std::to_string(streak) +
         R"(,"KillingRivalStreak":0,"countOfStudentsWhoDiedToday":0,
 "isRivalDead":false,"deadNPCS":[],"relationships":[],"senpaiEndingBroken":false,"senpaiAttractionLevel":1,
 "isNoticedBySenpai":false,"rivalInfo":"Velisse Korunda","kidnappedNPC":")" + prisoner + R"(","gameMode":0,"currentPlace":2,"completedTasks":[]})";
}

// Scenarios that start from a save made at home: the slot the test writes into the run's data
// folder before the run loads it.
struct RoomSave {
  // Used twice, as the file name before ".vurk" and as the argument of `--load`, so both refer to
  // the same record.
  const char* slot;
  int day;
  // Written as notKillingRivalStreak.
  int streak;
  // Written as kidnappedNPC; of the rows below only book-at-home names someone.
  const char* prisoner = "";
};
// Both rows start on the evening of day 2 and their expected fields ask for day=3 in the morning,
// so changing the day here means changing the day and banner in kExpected too.
const std::map<std::string, RoomSave> kFromRoomSave = {{"sleep-in-bed", {"Evening2", 2, 1}},
                                                       {"book-at-home", {"Evening2", 2, 1, "Nessaly Ferrow"}}};

// Plays one scenario in its own process and holds its last output line against the tables: first
// the checks common to all scenarios, then minimums, clock distances and the exact fields. It
// returns void because the ASSERT inside needs that, and a failed ASSERT leaves only this
// function, not the calling test.
void expectStatusFields(const std::string& name, const std::vector<std::string>& givenArgs) {
  SCOPED_TRACE(name);
  auto expected = kExpected.find(name);
  // An EXPECT, so a scenario without a row is still played and still gets the common checks before
  // the early return further down.
  EXPECT_NE(expected, kExpected.end()) << "scenario '" << name << "' has no expected status fields in this test's table";
  auto data = hvtest::freshDir("scenario-" + name);
  std::vector<std::string> args = givenArgs;
  // The record has to be on disk before the process starts, because `--load` names it on that
  // run's command line. If the write fails, the ASSERT returns before the game is launched.
  if (auto save = kFromRoomSave.find(name); save != kFromRoomSave.end()) {
    ASSERT_TRUE(hv::Files::writeText(data + "/" + save->second.slot + ".vurk", eveningSave(save->second.day, save->second.streak, save->second.prisoner)));
    args.insert(args.end(), {"--load", save->second.slot});
  }
  std::vector<std::string> run{"--headless", "--scenario", name, "--data-dir", data};
  run.insert(run.end(), args.begin(), args.end());
  auto r = hvtest::runGame(run, withTimeout(240));
  EXPECT_TRUE(r.ok()) << r.err;
  // Only the final line counts as the status, so a field name that turns up in earlier output
  // cannot satisfy a check.
  std::string status = lastLine(r.out);
  EXPECT_NE(status.find(" scenario=" + name), std::string::npos) << status;
  EXPECT_NE(status.find(" errors=0"), std::string::npos) << status << "\n" << r.err;
  // An absent field reads as -1, which is below the minimum of 1 in each row, so it fails just as
  // too low a value does.
  if (auto least = kAtLeast.find(name); least != kAtLeast.end())
    for (const auto& [field, minimum] : least->second) EXPECT_GE(numberField(status, field), minimum) << field << " in: " << status;
  // HHMM values cannot be subtracted directly: 1000 to 1300 would give 300, while converting them
  // gives 780 - 600 = 180 minutes.
  if (auto apart = kMinutesApart.find(name); apart != kMinutesApart.end()) {
    auto minutes = [&](const char* field) {
      const int hhmm = numberField(status, field);
      // Splits HHMM into hours and minutes, so 1310 becomes 13 * 60 + 10 = 790. An absent field
      // stays -1; with both absent the difference is 0, which fails against 180.
      return hhmm < 0 ? -1 : hhmm / 100 * 60 + hhmm % 100;
    };
    EXPECT_EQ(minutes(apart->second.to) - minutes(apart->second.from), apart->second.minutes) << status;
  }
  // The absent row was already reported at the top; going on would dereference the end iterator.
  if (expected == kExpected.end()) return;
  // Each field is matched as the start of a value. "clock=08" therefore accepts any time from 0800
  // to 0859, and "police_called=" asks only that the field is there, leaving its value to
  // kMinutesApart.
  for (const auto& field : expected->second) EXPECT_NE(status.find(" " + field), std::string::npos) << "no " << field << " in: " << status;
}

}  // namespace

// Compares the table and the game's own list in both directions, so neither a new scenario without
// a row nor a row for a renamed or removed scenario goes unnoticed.
TEST(Scenarios, every_registered_scenario_has_the_status_fields_of_its_capability_in_this_table) {
  auto names = listedScenarios();
  // Stops here on an empty list, which would otherwise pass the first loop without a check and
  // then report every row of the table as unknown to the game.
  ASSERT_FALSE(names.empty()) << "--scenario list printed no scenario";
  for (const auto& name : names)
    EXPECT_NE(kExpected.find(name), kExpected.end()) << "scenario '" << name << "' has no expected status fields in this test's table";
  for (const auto& [name, fields] : kExpected)
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << "the table names '" << name << "', which the game does not list";
}

// One test per scenario, so each runs (and times out) on its own and side by side with the rest.
class EachScenario : public ::testing::TestWithParam<std::string> {};

// Every scenario in this suite runs with seed 1 and no end time, so it has to reach its end
// condition by itself.
TEST_P(EachScenario, ends_with_the_status_fields_of_its_capability) { expectStatusFields(GetParam(), {"--seed", "1"}); }

// The names come from the table rather than from the game because gtest asks for them while it
// registers the tests, before any test runs. A scenario put into kWholeDay drops out of this suite
// and is then played only if a test below calls it by name.
std::vector<std::string> shortScenarios() {
  std::vector<std::string> names;
  for (const auto& [name, fields] : kExpected)
    if (!kWholeDay.count(name)) names.push_back(name);
  return names;
}

// gtest accepts only letters, digits and underscores in parameter names, so "tip-restart" becomes
// "tip_restart". The names must stay distinct after that change, as gtest refuses duplicates.
INSTANTIATE_TEST_SUITE_P(Scenarios, EachScenario, ::testing::ValuesIn(shortScenarios()), [](const auto& info) {
  std::string n = info.param;
  std::replace(n.begin(), n.end(), '-', '_');
  return n;
});

// The row accounts for the whole school at 1600: 23 gone home and 1 dead make the 24 students that
// the saved-game test counts in school. `at` throws if the kWholeDay row is missing, so the test
// fails instead of running with no seed or end time.
TEST(SchoolDay, a_knife_kill_from_behind_leaves_one_body_and_blood_at_the_end_of_the_day) {
  expectStatusFields("knife-kill-from-behind", kWholeDay.at("knife-kill-from-behind"));
}

// Here npcs_gone=23 and npcs_dead=0 leave one of the 24 over: the single body, listed as
// Tranquilized and not counted as dead.
TEST(SchoolDay, a_syringe_knock_out_leaves_a_sleeping_body_and_no_blood_at_the_end_of_the_day) {
  expectStatusFields("syringe-knockout", kWholeDay.at("syringe-knockout"));
}

// The suite above also plays this scenario, with seed 1 and no end time. Both runs are held
// against the same row, so its clock=0910 and its counts have to be true for either seed. The body
// stays in bodies=1 while bodies_lying=0 and bodies_in_lockers=1 show where it went.
TEST(SchoolDay, a_body_pulled_to_a_locker_at_nine_is_out_of_sight_yet_still_evidence_at_ten_past) {
  expectStatusFields("locker-hide", {"--seed", "7", "--until", "0910"});
}

// The row pairs fields from two moments, following=1 with following_after=0 and ring_over_head=1
// with ring_after=0, so both the start and the end of the walk together are checked.
TEST(SchoolDay, a_student_asked_along_in_a_conversation_follows_until_its_time_runs_out) {
  expectStatusFields("talk-come-with-me", kWholeDay.at("talk-come-with-me"));
}

// Runs without an end time. Besides its row, this scenario has the one entry in kMinutesApart, so
// the arrival must come exactly 180 game minutes after the call.
TEST(SchoolDay, a_body_a_teacher_comes_upon_brings_the_police_at_the_end_of_their_countdown) {
  expectStatusFields("body-found-police-call", kWholeDay.at("body-found-police-call"));
}

// Five frames are too few for tip-restart, which passes in the suite above when left to finish.
// The failure has to show in three places at once: the exit code, the message on the error stream
// and errors=1 in the status line.
TEST(Scenarios, a_scenario_cut_short_before_its_end_condition_fails_the_run) {
  auto data = hvtest::freshDir("scenario-cut-short");
  auto r = hvtest::runGame({"--headless", "--scenario", "tip-restart", "--frames", "5", "--data-dir", data});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("scenario 'tip-restart' failed: the run ended before the scenario did"), std::string::npos) << r.err;
  EXPECT_NE(lastLine(r.out).find("errors=1"), std::string::npos) << r.out;
}

// The third evening after sparing the rival three days: the home judges the bad ending, draws it
// in place of the day banner and freezes the pause menu.
TEST(HomeEnding, a_save_of_the_third_spared_evening_reopens_the_home_on_the_bad_ending) {
  // Day 3 with a streak of 3 is the evening under test. No scenario drives this run; the loaded
  // record and 120 frames alone must bring up the ending.
  auto data = hvtest::freshDir("home-ending");
  ASSERT_TRUE(hv::Files::writeText(data + "/Evening3.vurk", eveningSave(3, 3)));
  auto r = hvtest::runGame({"--headless", "--seed", "7", "--data-dir", data, "--load", "Evening3", "--frames", "120"},
                           withTimeout(240));
  EXPECT_TRUE(r.ok()) << r.err;
  const std::string status = lastLine(r.out);
  // Each entry brings its own leading space, which ties the match to the start of a field name and
  // also separates the words in the failure message.
  for (const char* field : {" scene=\"GirlRoom\"", " place=HouseEvening", " day=3", " ending=BadEnding", " menu=frozen", " errors=0"})
    EXPECT_NE(status.find(field), std::string::npos) << "no" << field << " in: " << status;
}
