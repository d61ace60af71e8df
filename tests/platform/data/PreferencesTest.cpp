/*
 * Checks a key-value store kept in one JSON file: typed values survive a reload, unsaved changes
 * are written when the object is destroyed, and a damaged file is renamed aside before a new one
 * takes its place. The inner scopes matter, because closing them runs the destructor that writes
 * the file, and the checks after them read the result from disk or through a fresh object. When
 * the damaged file cannot be moved, saving fails and the file stays as it was.
 */
#include "platform/data/Preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/Files.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hv_prefs_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = (dir_ / "prefs.json").string();
    // Keeps warnings only. A test that needs errors adds its own listener.
    listener_ = Log::addListener([this](LogLevel level, std::string_view m) {
      if (level == LogLevel::Warning) warnings_.emplace_back(m);
    });
  }
  void TearDown() override {
    Log::removeListener(listener_);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string file_;
  Log::ListenerId listener_ = 0;
  std::vector<std::string> warnings_;
};

TEST_F(PreferencesTest, all_three_types_survive_a_save_and_reload) {
  {
    Preferences p(file_);
    p.setInt("volume", -7);
    p.setInt("big", std::numeric_limits<int>::max());
    // 0.1f has no exact decimal form of a few digits, so the file must carry enough digits to
    // rebuild the same float.
    p.setFloat("sensitivity", 0.1f);
    p.setFloat("whole", 2.0f);
    p.setString("name", "Ünïcode \"quoted\"\n");
    p.setString("empty", "");
    ASSERT_TRUE(p.save());
  }
  Preferences p(file_);
  EXPECT_EQ(p.getInt("volume"), -7);
  EXPECT_EQ(p.getInt("big"), std::numeric_limits<int>::max());
  EXPECT_EQ(p.getFloat("sensitivity"), 0.1f) << "floats must come back bit for bit";
  EXPECT_EQ(p.getFloat("whole", -1.0f), 2.0f) << "a whole float must stay a float, not turn into an int";
  EXPECT_EQ(p.getString("name"), "Ünïcode \"quoted\"\n");
  EXPECT_TRUE(p.hasKey("empty"));
  // The fallback "x" tells a stored empty string from a missing key.
  EXPECT_EQ(p.getString("empty", "x"), "");
  EXPECT_TRUE(warnings_.empty());
}

TEST_F(PreferencesTest, a_key_read_as_another_type_gives_the_fallback) {
  Preferences p(file_);
  p.setInt("i", 3);
  p.setFloat("f", 1.5f);
  p.setString("s", "4");
  // No conversion is tried, even where nothing would be lost: the int 3 is not offered as 3.0f,
  // nor the string "4" as 4.
  EXPECT_EQ(p.getFloat("i", -1.0f), -1.0f);
  EXPECT_EQ(p.getString("i", "fb"), "fb");
  EXPECT_EQ(p.getInt("f", -1), -1);
  EXPECT_EQ(p.getInt("s", -1), -1);
  EXPECT_EQ(p.getInt("missing", 9), 9);

  p.setFloat("i", 0.5f);
  EXPECT_EQ(p.getInt("i", -1), -1) << "setting another type replaces the key's type";
  EXPECT_EQ(p.getFloat("i"), 0.5f);
}

TEST_F(PreferencesTest, unsaved_changes_are_written_when_the_store_goes_away) {
  { Preferences(file_).setInt("a", 1); }
  {
    Preferences p(file_);
    EXPECT_EQ(p.getInt("a"), 1);
    p.deleteKey("a");
    p.setString("b", "kept");
  }
  {
    Preferences p(file_);
    EXPECT_FALSE(p.hasKey("a"));
    EXPECT_EQ(p.getString("b"), "kept");
    // The only change in this scope, so a deletion alone must be enough to make the destructor
    // write.
    p.deleteAll();
  }
  EXPECT_FALSE(Preferences(file_).hasKey("b"));
}

TEST_F(PreferencesTest, load_discards_unsaved_changes) {
  Preferences p(file_);
  p.setInt("a", 1);
  ASSERT_TRUE(p.save());
  // The 2 exists only in memory. load reads the file again and brings back the saved 1.
  p.setInt("a", 2);
  p.load();
  EXPECT_EQ(p.getInt("a"), 1);
}

TEST_F(PreferencesTest, saving_creates_the_folder) {
  std::string nested = (dir_ / "deep/er/prefs.json").string();
  Preferences p(nested);
  p.setInt("a", 1);
  ASSERT_TRUE(p.save());
  EXPECT_EQ(Preferences(nested).getInt("a"), 1);
}

TEST_F(PreferencesTest, corrupt_file_is_moved_aside_and_defaults_used) {
  // One bad entry condemns the whole file; nothing is salvaged from it. For scale, an int ends at
  // 2147483647, a float near 3.4e38 and a double near 1.8e308.
  const std::vector<std::string> corrupt = {
      "{\"volume\": 3,",                 // cut short
      "[1, 2, 3]",                       // not an object
      "{\"volume\": [1]}",               // an entry of no known type
      "{\"volume\": true}",              // nor is a boolean
      "{\"volume\": 99999999999}",       // past an int
      "{\"volume\": 1e300}",             // past a float: it would be read as infinity
      "{\"volume\": -1e300}",
      "{\"volume\": 1e400}",             // past a double
      "\xff\xfe garbage",
  };
  for (size_t n = 0; n < corrupt.size(); ++n) {
    SCOPED_TRACE(corrupt[n]);
    // Overwrites the good file that the previous round left behind, so each round starts from
    // damage again.
    ASSERT_TRUE(Files::writeText(file_, corrupt[n]));
    warnings_.clear();
    {
      Preferences p(file_);
      EXPECT_FALSE(p.hasKey("volume"));
      EXPECT_EQ(p.getInt("volume", 5), 5);
      ASSERT_EQ(warnings_.size(), 1u);
      EXPECT_NE(warnings_[0].find("prefs.json"), std::string::npos);
      // Gives the destructor something to save, which puts a fresh file where the bad one was.
      p.setInt("volume", 4);
    }
    // Copies pile up over the rounds and each takes the next free number: the first round leaves
    // .corrupt-1, the ninth .corrupt-9.
    const std::string aside = file_ + ".corrupt-" + std::to_string(n + 1);
    EXPECT_EQ(Files::readText(aside), corrupt[n]) << "the bad file is kept whole, never overwritten";
    EXPECT_EQ(Preferences(file_).getInt("volume"), 4);
  }
}

TEST_F(PreferencesTest, a_missing_file_is_simply_empty) {
  Preferences p(file_);
  EXPECT_FALSE(p.hasKey("a"));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_FALSE(Files::exists(file_)) << "nothing to save, nothing written";
}

class PreferencesCopiesTest : public PreferencesTest {
 protected:
  std::string copy(int n) const { return file_ + ".corrupt-" + std::to_string(n); }
};

TEST_F(PreferencesCopiesTest, with_every_copy_name_taken_the_oldest_copy_makes_way) {
  const auto now = fs::file_time_type::clock::now();
  for (int n = 1; n <= 999; ++n) {
    std::ofstream(copy(n)) << "copy " << n;
    // Copy 500 is 5000 minutes old and the others 10 to 16, so it is the one oldest. Sitting in
    // the middle, it would not be hit by simply taking the first or last number.
    fs::last_write_time(copy(n), now - std::chrono::minutes(n == 500 ? 5000 : 10 + n % 7));
  }
  ASSERT_TRUE(Files::writeText(file_, "{\"volume\": "));
  {
    Preferences p(file_);
    EXPECT_FALSE(p.hasKey("volume"));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(copy(500)), std::string::npos) << warnings_[0];
    p.setInt("volume", 2);
  }
  EXPECT_EQ(Files::readText(copy(500)), "{\"volume\": ") << "the damaged file is kept, never overwritten";
  // Both neighbours and both ends must be untouched, since only one copy may make way.
  for (int n : {1, 499, 501, 999}) EXPECT_EQ(Files::readText(copy(n)), "copy " + std::to_string(n));
  EXPECT_EQ(Preferences(file_).getInt("volume"), 2);
}

// The inner in-use folder keeps each blocking folder non-empty, so a plain remove fails on it just
// as a rename onto it does.
TEST_F(PreferencesCopiesTest, a_damaged_file_that_cannot_be_kept_aside_is_never_saved_over) {
  // Folders in every copy's place: nothing can be renamed there.
  for (int n = 1; n <= 999; ++n) fs::create_directories(copy(n) + "/in-use");
  ASSERT_TRUE(Files::writeText(file_, "[\"damaged\"]"));
  std::vector<std::string> errors;
  auto id = Log::addListener([&](LogLevel level, std::string_view m) {
    if (level == LogLevel::Error) errors.emplace_back(m);
  });
  {
    Preferences p(file_);
    p.setInt("volume", 2);
    EXPECT_FALSE(p.save());
  }
  // Removed only after p is gone, so an error logged by its destructor is heard too. That is why
  // the check below asks for at least one error and not exactly one.
  Log::removeListener(id);
  EXPECT_EQ(Files::readText(file_), "[\"damaged\"]");
  ASSERT_GE(errors.size(), 1u) << "a save that did not happen is an error";
  EXPECT_NE(errors[0].find("prefs.json"), std::string::npos);
}

TEST_F(PreferencesTest, through_a_link_the_file_it_leads_to_is_saved_and_kept_aside_and_the_link_stays) {
  fs::create_directories(dir_ / "synced");
  const std::string real = (dir_ / "synced/prefs.json").string();
  // The link leads to a file that does not exist yet. Saving must create that target and not put a
  // plain file in place of the link.
  fs::create_symlink(real, file_);
  {
    Preferences p(file_);
    p.setInt("volume", 3);
  }
  EXPECT_TRUE(fs::is_symlink(file_));
  EXPECT_EQ(Preferences(real).getInt("volume"), 3);

  ASSERT_TRUE(Files::writeText(real, "{\"volume\": true}"));
  { Preferences(file_).setInt("volume", 4); }
  EXPECT_TRUE(fs::is_symlink(file_));
  // The copy is named after the real file and lies beside it, not beside the link.
  EXPECT_EQ(Files::readText(real + ".corrupt-1"), "{\"volume\": true}");
  EXPECT_EQ(Preferences(file_).getInt("volume"), 4);
}

TEST_F(PreferencesTest, a_folder_where_the_file_belongs_is_left_alone_and_the_save_fails) {
  fs::create_directories(file_ + "/kept");
  Preferences p(file_);
  // Loading warns about the folder but does not rename it, as the last check confirms.
  ASSERT_EQ(warnings_.size(), 1u);
  p.setInt("volume", 1);
  EXPECT_FALSE(p.save());
  EXPECT_TRUE(fs::is_directory(file_ + "/kept"));
  EXPECT_FALSE(Files::exists(file_ + ".corrupt-1"));
}

}  // namespace
}  // namespace hv
