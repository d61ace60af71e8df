// The game run on a damaged copy of its content folder, one broken asset at a time: each ends
// with an error naming the file, the status line and a non-zero exit, never an abort, a hang or
// a sanitizer report.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "support/RunGame.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Damage = std::function<void(const fs::path&)>;

// Asks a real engine where its content is, so the copies come from the folder the tests normally
// use. The engine is built once, on the first call, and is gone when the lambda returns; the path
// is returned by value, so it outlives the engine.
std::string shippedContent() {
  static const std::string dir = [] {
    hv::Engine e(hvtest::testConfig("content-damage-source", false));
    return e.resources().contentDir();
  }();
  return dir;
}

// Reads the raw bytes with no newline conversion. A file that cannot be opened gives an empty
// string, not an error.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// Replaces whatever the file held. The temporary stream closes at the end of the statement, so the
// bytes are written out before the game is started.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// `remove_all` takes a file or a whole tree, which the row that removes the "data" folder relies
// on.
Damage removed() { return [](const fs::path& p) { fs::remove_all(p); }; }
Damage emptied() { return [](const fs::path& p) { write(p, ""); }; }
// Keeps the first 200 bytes. A file no longer than that would stay intact, so this suits only
// larger assets, where the cut falls inside the JSON.
Damage truncated() { return [](const fs::path& p) { write(p, read(p).substr(0, 200)); }; }
// The text is captured by value because the damage is applied long after this call has returned.
Damage replacedBy(std::string text) { return [text](const fs::path& p) { write(p, text); }; }
// Puts a folder where the file was, with a subfolder "x" inside so that it is not empty.
Damage folder() { return [](const fs::path& p) { fs::remove(p); fs::create_directories(p / "x"); }; }
// Opening a pipe for reading blocks until someone opens it for writing, and nobody does here. A
// game that opened the file before checking its kind would hang and run into the timeout.
Damage pipe() { return [](const fs::path& p) { fs::remove(p); ::mkfifo(p.c_str(), 0644); }; }
// Reading /dev/zero never reaches an end, so the loader has to find out what the link leads to
// before it reads.
Damage endless() { return [](const fs::path& p) { fs::remove(p); fs::create_symlink("/dev/zero", p); }; }
// For damage inside a file that is still valid JSON: parse, change, write back. If `f` throws, the
// test fails before the file is rewritten.
Damage edited(std::function<void(json&)> f) {
  return [f](const fs::path& p) {
    json j = json::parse(read(p));
    f(j);
    write(p, j.dump(1));
  };
}
// The first entry of `list` whose "name" is `name`.
json& named(json& list, const std::string& name) {
  // Returns a reference into the document, so an assignment to the result changes what `edited`
  // writes back.
  for (auto& e : list)
    if (e.value("name", "") == name) return e;
  // If the shipped content renames an entry, the test stops here and does not run on a copy that
  // was never damaged.
  throw std::runtime_error("no entry " + name);
}

// One row of the table. `name` becomes part of the test's name and of its folders, so it must be
// unique and made of letters, digits and underscores. `file` says what to damage and, unless
// `names` is set, which path the error must give.
struct Case {
  const char* name;
  const char* file;  // below the content folder
  Damage damage;
  const char* says;           // part of the error line, beside the file's path
  const char* names = nullptr;  // the file the error names, when not the damaged one
  bool warningOnly = false;    // damage the game plays through, with one warning
};

// The table is a local static because the suite is instantiated before `main` runs: the first call
// builds it, whatever the order of initialization. Tests refer to rows by index.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"input_map_missing", "data/PlayerMovementMap.json", removed(), "not found"},
      {"input_map_empty", "data/PlayerMovementMap.json", emptied(), "is empty"},
      {"input_map_truncated", "data/PlayerMovementMap.json", truncated(), "is not valid JSON"},
      {"input_map_of_the_wrong_type", "data/PlayerMovementMap.json", replacedBy("[1, 2]"), "must be a JSON object"},
      {"input_map_a_folder", "data/PlayerMovementMap.json", folder(), "is a folder, not a file"},
      {"input_map_a_pipe", "data/PlayerMovementMap.json", pipe(), "is a pipe, not a file"},
      {"input_map_without_an_action", "data/PlayerMovementMap.json",
       edited([](json& j) {
         // Renames the action in its bindings as well as in the action list, so the map agrees
         // with itself and lacks only "Move". The next row renames it in the list alone, which
         // leaves bindings to an action that no longer exists.
         for (auto& b : j["maps"][0]["bindings"])
           if (b.value("action", "") == "Move") b["action"] = "Stroll";
         named(j["maps"][0]["actions"], "Move")["name"] = "Stroll";
       }),
       "no action \"Move\""},
      {"input_map_binding_an_unknown_action", "data/PlayerMovementMap.json",
       edited([](json& j) { named(j["maps"][0]["actions"], "Move")["name"] = "Stroll"; }), "names an action the map does not have"},
      {"input_map_with_an_endless_hold", "data/PlayerMovementMap.json",
       edited([](json& j) { j["maps"][0]["actions"][5]["interactions"] = "hold(duration=1e300)"; }), "duration=1e300"},
      {"roster_missing", "data/ListOfNPCS.json", removed(), "not found"},
      {"roster_endless", "data/ListOfNPCS.json", endless(), "is a device, not a file"},
      {"roster_empty", "data/ListOfNPCS.json", replacedBy(R"({"npcs": []})"), "lists no usable NPC"},
      {"roster_negative_id", "data/ListOfNPCS.json", edited([](json& j) { j["npcs"][3]["npcID"] = -1; }), "'npcID' is -1"},
      {"roster_id_past_32_bits", "data/ListOfNPCS.json", edited([](json& j) { j["npcs"][3]["npcID"] = 4294967296LL; }),
       "'npcID' is 4294967296"},
      {"roster_duplicate_id", "data/ListOfNPCS.json",
       edited([](json& j) { j["npcs"][4]["npcID"] = j["npcs"][3]["npcID"]; }), "is used by the earlier entry"},
      {"roster_time_past_midnight", "data/ListOfNPCS.json",
       edited([](json& j) { j["npcs"][3]["schedules"].back()["endOfEvent"] = 2500; }), "'endOfEvent' is 2500"},
      {"roster_minute_60", "data/ListOfNPCS.json",
       edited([](json& j) { j["npcs"][3]["schedules"][4]["endOfEvent"] = 1060; }), "no time of day"},
      {"roster_infinite_destination", "data/ListOfNPCS.json",
       edited([](json& j) { j["npcs"][3]["schedules"][0]["destinations"][0]["destination"]["x"] = 1e300; }),
       "not a finite number"},
      {"roster_unknown_classmate", "data/ListOfNPCS.json",
       edited([](json& j) {
         // Replaces the whole event with one whose times, 1035 to 1100, are ordinary, so that the
         // name "Nobody" is what the error has to be about. The nested braces make "destinations"
         // a list holding one object.
         j["npcs"][3]["schedules"][4] = {{"startOfEvent", 1035}, {"typeOfEvent", 3}, {"endOfEvent", 1100}, {"npc", "Nobody"},
                                         {"destinations", {{{"destination", {{"x", 1}, {"y", 0}, {"z", 1}}}}}}};
       }),
       "names 'Nobody', who is not in the roster"},
      {"tools_of_the_wrong_type", "data/ToolsList.json", replacedBy(R"({"tools": 7})"), "has no \"tools\" list"},
      {"tools_a_folder", "data/ToolsList.json", folder(), "is a folder, not a file"},
      {"tools_duplicate_id", "data/ToolsList.json", edited([](json& j) { j["tools"][1]["toolID"] = j["tools"][0]["toolID"]; }),
       "repeats an earlier tool"},
      {"tools_type_out_of_range", "data/ToolsList.json", edited([](json& j) { j["tools"][0]["toolType"] = 4294967297LL; }),
       "toolType is 4294967297"},
      {"items_truncated", "data/ItemsList.json", truncated(), "is not valid JSON"},
      {"items_duplicate_id", "data/ItemsList.json", edited([](json& j) { j["items"][1]["itemID"] = 0; }), "repeats an earlier item"},
      {"items_negative_id", "data/ItemsList.json", edited([](json& j) { j["items"][1]["itemID"] = -3; }), "itemID -3"},
      // 1e300 as a float is infinity, which once passed "length > 0" and sampled past the keys.
      {"clip_length_overflowing_a_float", "data/AnimationClips/Humanoid.json",
       edited([](json& j) { named(j["clips"], "Walk")["length"] = 1e300; }), "clip \"Walk\" has a length that is not a finite number"},
      {"clip_key_time_overflowing_a_float", "data/AnimationClips/Humanoid.json",
       edited([](json& j) {
         // `keys` refers into the document, so the last key of each bone of "Idle" is changed
         // there. The time -1e300 is a finite double but has no finite float.
         for (auto& [bone, keys] : named(j["clips"], "Idle")["bones"].items()) keys.back()["time"] = -1e300;
       }),
       "has a time outside"},
      {"clip_list_empty", "data/AnimationClips/Humanoid.json", replacedBy(R"({"clips": []})"), "\"clips\" array is empty"},
      {"clip_walk_removed", "data/AnimationClips/Humanoid.json",
       edited([](json& j) {
         // The clip file itself stays valid here. What breaks is the animator that plays "Walk",
         // so this row sets `names` to NPC.json, although Humanoid.json is the damaged file.
         auto& clips = j["clips"];
         for (std::size_t i = 0; i < clips.size(); ++i)
           if (clips[i]["name"] == "Walk") clips.erase(i);
       }),
       "state \"Walk\" of layer \"Base\" plays the clip \"Walk\"", "data/Animators/NPC.json"},
      {"animator_state_with_unknown_clip", "data/Animators/NPC.json",
       edited([](json& j) { named(j["layers"][0]["states"], "Run")["clip"] = "Sprint"; }), "state \"Run\" of layer \"Base\" plays the clip \"Sprint\""},
      {"animator_speed_overflowing_a_float", "data/Animators/NPC.json",
       edited([](json& j) { named(j["layers"][0]["states"], "Idle")["speed"] = 1e300; }), "\"speed\" is not a finite number"},
      {"animator_empty", "data/Animators/Player.json", emptied(), "is empty"},
      {"ui_clip_length_overflowing_a_float", "data/UI/GameOverClips.json",
       edited([](json& j) { j["clips"][0]["length"] = 1e300; }), "length that is not a finite number"},
      {"ui_clips_with_unknown_default", "data/UI/GameOverClips.json", edited([](json& j) { j["defaultClip"] = "Nope"; }),
       "default clip \"Nope\""},
      {"ui_clips_a_pipe", "data/UI/AlertWindowClips.json", pipe(), "is a pipe, not a file"},
      {"string_table_a_folder", "strings/GameStrings/en.json", folder(), "is a folder, not a file"},
      {"string_table_missing", "strings/GameStrings/en.json", removed(), "is missing", nullptr, true},
      {"content_folder_without_data", "data", removed(), "has no data folder"},
  };
  return table;
}

// The parameter is a row's index in `cases()`, so the body and the name generator below both look
// the row up from it.
struct DamagedContent : ::testing::TestWithParam<std::size_t> {};

// Both parts must be on the same line: an "[error]" about one file and a mention of another file
// elsewhere in the output do not add up to a match.
std::vector<std::string> linesWith(const std::string& text, const std::string& a, const std::string& b) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) r.push_back(line);
  return r;
}

// The 30 frames let a run that survives its damage end by itself, and the 60 seconds catch one
// that hangs. The data folder carries the case's name, so no case starts with preferences written
// by another.
hvtest::GameRun runOn(const std::string& content, const std::string& name) {
  return hvtest::runGame({"--headless", "--frames", "30", "--seed", "1", "--content", content, "--data-dir",
                          hvtest::freshDir("damage-data-" + name)},
                         {.timeoutSeconds = 60});
}

// Each case damages a copy of its own, so the shipped content stays whole and cases do not affect
// each other. Only "data" and "strings" are copied; an asset in another folder would have to be
// added here before a row could damage it.
std::string freshCopy(const std::string& name) {
  std::string dir = hvtest::freshDir("damage-" + name);
  for (const char* part : {"data", "strings"})
    fs::copy(shippedContent() + "/" + part, dir + "/" + part, fs::copy_options::recursive);
  return dir;
}

// The control for the table below: it shows that the two copied folders are enough for a run
// without errors, so a failure there comes from the damage and not from the copying.
TEST(DamagedContentCopy, an_intact_copy_of_the_content_runs_clean) {
  auto r = runOn(freshCopy("intact"), "intact");
  EXPECT_TRUE(r.ok()) << r.err;
  EXPECT_NE(r.out.find("errors=0"), std::string::npos) << r.out << r.err;
}

TEST_P(DamagedContent, ends_with_an_error_naming_the_file_and_a_non_zero_exit) {
  const Case& c = cases()[GetParam()];
  std::string content = freshCopy(c.name);
  c.damage(content + "/" + c.file);
  auto r = runOn(content, c.name);

  // These two checks stop the test, because the output of a run that was cut off or killed says
  // little and would only add misleading failures.
  ASSERT_FALSE(r.timedOut) << "hung";
  ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal << "\n" << r.err;
  // A sanitizer can also end the process with a non-zero code, which would otherwise pass for a
  // proper error exit. The next check covers the reports that say "runtime error:" and do not name
  // a sanitizer.
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error:"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find(" errors="), std::string::npos) << "no status line:\n" << r.out;
  // For "clip_walk_removed" this is the path of data/Animators/NPC.json; a row without `names`
  // expects the file it damaged.
  const std::string file = content + "/" + (c.names ? c.names : c.file);
  if (c.warningOnly) {
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Exactly one, so a missing string table may neither go unmentioned nor be reported again on
    // each lookup.
    EXPECT_EQ(linesWith(r.err, "[warning]", file).size(), 1u) << r.err;
    EXPECT_EQ(linesWith(r.err, "[warning]", "GameStrings").size(), 1u) << "one warning for the table, none per key\n" << r.err;
    EXPECT_FALSE(linesWith(r.err, "[warning]", c.says).empty()) << r.err;
  } else {
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_FALSE(linesWith(r.err, "[error]", file).empty()) << "no error names " << file << "\n" << r.err;
    // Several error lines may name the file. One of them has to give the expected reason, and on
    // the same line as the path.
    bool said = false;
    for (auto& line : linesWith(r.err, "[error]", file)) said |= line.find(c.says) != std::string::npos;
    EXPECT_TRUE(said) << "expected \"" << c.says << "\" beside " << file << "\n" << r.err;
  }
}

// The end of the range is exclusive, so the indices run from 0 to the last row, and a row added to
// the table becomes a test with no change here.
INSTANTIATE_TEST_SUITE_P(EveryKindOfAsset, DamagedContent, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const auto& info) { return std::string(cases()[info.param].name); });

}  // namespace
