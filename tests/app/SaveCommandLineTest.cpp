// Saved games from the command line, judged by the game's own process: `--save-at` then
// `--load`, and a crafted record that must be refused with the data folder left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/data/Files.h"
#include "support/RunGame.h"
#include "support/TestWorld.h"

namespace {
namespace fs = std::filesystem;

// Keys each entry by its bare file name, so comparing two snapshots with == shows a file added,
// removed or rewritten. Subfolders are not entered, and an entry that cannot be read counts as
// empty text instead of stopping the test.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = hv::Files::readText(e.path().string()).value_or("");
  return out;
}

// Takes the last "frames=" in the output and everything after it, so earlier log text is skipped.
// Without one the result is empty, and a search for a field in it then fails as an ordinary
// expectation.
std::string statusLine(const std::string& out) {
  auto at = out.rfind("frames=");
  return at == std::string::npos ? std::string{} : out.substr(at);
}

TEST(SaveCommandLine, a_day_saved_at_ten_loads_and_plays_on_to_half_past) {
  fs::path dir = hvtest::freshDir("save-cli");
  auto saved = hvtest::runGame({"--headless", "--seed", "7", "--data-dir", dir.string(), "--save-at", "1000", "Slot1", "--until", "1001"},
                               {.timeoutSeconds = 120});
  ASSERT_TRUE(saved.ok()) << saved.out << saved.err;
  EXPECT_NE(statusLine(saved.out).find("saved=Slot1"), std::string::npos) << saved.out;
  ASSERT_TRUE(fs::exists(dir / "Slot1.vurk"));
  ASSERT_TRUE(fs::exists(dir / "Slot1.png"));
  std::string record = *hv::Files::readText((dir / "Slot1.vurk").string());
  // These searches match the record as raw text. They need it written without spaces and with
  // minutes directly after hours; the closing comma keeps 60 from matching 600.
  EXPECT_NE(record.find("\"gameVersion\":60,"), std::string::npos);
  EXPECT_NE(record.find("\"hours\":10,\"minutes\":0,"), std::string::npos);
  EXPECT_NE(record.find("\"currentPlace\":1,"), std::string::npos);

  auto loaded = hvtest::runGame({"--headless", "--seed", "7", "--data-dir", dir.string(), "--load", "Slot1", "--until", "1030"},
                                {.timeoutSeconds = 120});
  ASSERT_TRUE(loaded.ok()) << loaded.out << loaded.err;
  std::string line = statusLine(loaded.out);
  // The text stops at the opening quote of the rival's name, so whichever rival is named passes,
  // while the fields before it must stand together in exactly this order.
  EXPECT_NE(line.find("scene=\"Game 1\" load=ok clock=1030 day=1 place=School rival=\""), std::string::npos) << line;
  EXPECT_NE(line.find("npcs_in_school=24 npcs_gone=0 npcs_dead=0"), std::string::npos) << line;
  EXPECT_NE(line.find("errors=0"), std::string::npos) << line;
  fs::remove_all(dir);
}

TEST(SaveCommandLine, a_crafted_record_is_refused_to_the_menu_and_the_data_folder_stays_as_it_was) {
  fs::path dir = hvtest::freshDir("save-cli-evil");
  ASSERT_TRUE(hv::Files::writeText((dir / "Evil.vurk").string(),
                                   R"({"gameVersion":60,"charName":"Lirette Quenby","dayCount":2.7,"currentPlace":1})"));
  ASSERT_TRUE(hv::Files::writeText((dir / "preferences.json").string(), "{}\n"));
  // Taken after both files are written and before the first run. The same snapshot is compared
  // after each of the two runs, so a change made by either one shows.
  auto before = folderContents(dir);
  auto run = hvtest::runGame({"--headless", "--seed", "7", "--data-dir", dir.string(), "--load", "Evil", "--frames", "120"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(statusLine(run.out).find("scene=\"MainMenuAlt\" load=refused hint=Error errors=1"), std::string::npos) << run.out << run.err;
  EXPECT_EQ(folderContents(dir), before);
  // A name that could leave the folder is refused the same way.
  auto escape = hvtest::runGame({"--headless", "--seed", "7", "--data-dir", dir.string(), "--load", "../Evil", "--frames", "120"});
  EXPECT_NE(statusLine(escape.out).find("load=refused hint=Error errors=1"), std::string::npos) << escape.out;
  EXPECT_EQ(folderContents(dir), before);
  fs::remove_all(dir);
}

}  // namespace
