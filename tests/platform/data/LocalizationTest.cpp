/*
 * Checks text lookup by locale: filling numbered placeholders, choosing a locale, falling back to
 * English and then to the key, caching tables and telling listeners of a change. The fixture
 * writes small JSON tables as table/locale.json into a temporary folder, and its tests build a
 * Localization on that folder or on one inside it. A log listener gathers warnings and counts
 * errors, so the tests see how often a problem is reported as well as which text comes back.
 */
#include "platform/data/Localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/Files.h"

namespace hv {
namespace {
namespace fs = std::filesystem;

struct FillCase {
  std::string text;
  std::vector<std::string> args;
  std::string expected;
};

TEST(Localization, fill_arguments_replaces_known_placeholders_and_leaves_the_rest) {
  // Only plain digits between braces that name an existing argument are replaced. In "{{0}}" the
  // inner {0} is filled and the outer braces stay, giving "{a}". The long run of nines fits no
  // integer type, so parsing it must fail cleanly and not wrap round to a valid index.
  const std::vector<FillCase> cases = {
      {"Hello {0}!", {"Mara"}, "Hello Mara!"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"{0}{0}{0}", {"x"}, "xxx"},
      {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
      {"no placeholders", {"unused"}, "no placeholders"},
      {"", {"a"}, ""},
      {"{", {"a"}, "{"},
      {"}", {"a"}, "}"},
      {"{0", {"a"}, "{0"},
      {"{}", {"a"}, "{}"},
      {"{x}", {"a"}, "{x}"},
      {"{-1}", {"a"}, "{-1}"},
      {"{ 0}", {"a"}, "{ 0}"},
      {"{99}", {"a"}, "{99}"},
      {"{1}", {"a"}, "{1}"},
      {"{0}", {}, "{0}"},
      {"{99999999999999999999999999}", {"a"}, "{99999999999999999999999999}"},
      {"{{0}}", {"a"}, "{a}"},
      {"{0}", {"{1}"}, "{1}"},  // an argument is not scanned again
      {"{0}{1}", {"{1}", "b"}, "{1}b"},
      {"50% {0} {", {"off"}, "50% off {"},
      {"Привет, {0}", {"Мара"}, "Привет, Мара"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Localization::fillArguments(c.text, c.args), c.expected) << "text: " << c.text;
  }
}

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("hv_strings_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    write("ui/en.json", R"({"start": "Start", "greet": "Hi {0}, day {1}", "only_en": "English only"})");
    // German lacks only_en, which forces the fallback to English, and holds a number where a text
    // belongs.
    write("ui/de.json", R"({"start": "Los", "greet": "Hallo {0}, Tag {1}", "number": 3})");
    write("broken/en.json", R"({"start": )");
    listener_ = Log::addListener([this](LogLevel level, std::string_view m) {
      if (level == LogLevel::Warning) warnings_.emplace_back(m);
      if (level == LogLevel::Error) ++errors_;
    });
  }
  void TearDown() override {
    // The listener captures this, so it has to go before the fixture does.
    Log::removeListener(listener_);
    fs::remove_all(dir_);
  }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    // ASSERT_TRUE returns from this helper only. A failed write is recorded, but the calling test
    // runs on.
    ASSERT_TRUE(Files::writeText((dir_ / rel).string(), text));
  }
  fs::path dir_;
  Log::ListenerId listener_ = 0;
  std::vector<std::string> warnings_;
  int errors_ = 0;
};

TEST_F(LocalizationTest, locales_come_in_their_fixed_order) {
  Localization l(dir_.string());
  std::vector<std::string> codes, names;
  for (const auto& loc : l.locales()) {
    codes.push_back(loc.code);
    names.push_back(loc.name);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "de", "pt", "ru", "es", "th", "tr", "uk"}));
  EXPECT_EQ(names, (std::vector<std::string>{"English", "German", "Portuguese", "Russian", "Spanish", "Thai", "Turkish", "Ukrainian"}));
  EXPECT_EQ(l.selectedIndex(), 0);
  EXPECT_EQ(l.selected().code, "en");
}

TEST_F(LocalizationTest, language_names_map_to_their_locale_and_unknown_ones_to_english) {
  Localization l(dir_.string());
  // The spelling "Portugese" is accepted beside the correct one. Unknown and empty names give 0,
  // which is also the index of English, so the result alone does not tell them apart.
  const std::vector<std::pair<std::string, int>> cases = {
      {"English", 0}, {"German", 1}, {"Portuguese", 2}, {"Portugese", 2}, {"Russian", 3}, {"Spanish", 4},
      {"Thai", 5},    {"Turkish", 6}, {"Ukrainian", 7}, {"Klingon", 0},  {"", 0},
  };
  for (const auto& [name, index] : cases) EXPECT_EQ(l.indexForLanguage(name), index) << name;
}

TEST_F(LocalizationTest, selected_locale_is_used_then_english_then_the_key_with_one_warning) {
  Localization l(dir_.string());
  EXPECT_EQ(l.get("ui", "start"), "Start");
  ASSERT_TRUE(l.selectLocale("de"));
  EXPECT_EQ(l.get("ui", "start"), "Los");
  EXPECT_EQ(l.get("ui", "only_en"), "English only");
  EXPECT_TRUE(l.hasEntry("ui", "only_en"));
  ASSERT_EQ(warnings_.size(), 1u) << "falling back to English is silent; only the bad entry of de warns";
  EXPECT_NE(warnings_[0].find("number"), std::string::npos);
  // Cleared so that the counts below cover misses only.
  warnings_.clear();

  // Three reads here, then hasEntry and format, ask for the same missing text and together may add
  // one warning.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(l.get("ui", "nowhere"), "nowhere");
  EXPECT_FALSE(l.hasEntry("ui", "nowhere"));
  EXPECT_EQ(l.format("ui", "nowhere", {"a"}), "nowhere");
  ASSERT_EQ(warnings_.size(), 1u) << "a missing text warns once, however often it is asked for";
  EXPECT_NE(warnings_[0].find("nowhere"), std::string::npos);

  EXPECT_EQ(l.get("other_table", "nowhere"), "nowhere");
  EXPECT_EQ(warnings_.size(), 2u) << "the same key in another table is another miss";
}

TEST_F(LocalizationTest, format_fills_the_entry_of_the_selected_locale) {
  Localization l(dir_.string());
  // formatArgs takes the number 3 as it is, while format below needs its arguments as strings.
  EXPECT_EQ(l.formatArgs("ui", "greet", "Mara", 3), "Hi Mara, day 3");
  l.selectIndex(1);
  EXPECT_EQ(l.format("ui", "greet", {"Mara", "4"}), "Hallo Mara, Tag 4");
}

TEST_F(LocalizationTest, a_table_is_read_once_and_then_cached) {
  Localization l(dir_.string());
  EXPECT_EQ(l.get("ui", "start"), "Start");
  // The file changes under an instance that has already read it, so the old text must still come
  // back.
  write("ui/en.json", R"({"start": "Changed"})");
  EXPECT_EQ(l.get("ui", "start"), "Start");
}

TEST_F(LocalizationTest, broken_or_hostile_tables_give_the_key_and_an_error_not_a_crash) {
  write("secret.json", R"({"start": "leaked"})");
  Localization l((dir_ / "ui").string());
  EXPECT_EQ(l.get("..", "start"), "start") << "a table name may not climb out of the strings folder";
  EXPECT_EQ(l.get("/etc", "start"), "start");
  // An empty name joined to the ui folder would lead to ui/en.json, where start reads "Start".
  // Getting the key back shows that the name was refused.
  EXPECT_EQ(l.get("", "start"), "start");

  Localization broken(dir_.string());
  EXPECT_EQ(broken.get("broken", "start"), "start");
  EXPECT_EQ(broken.get("broken", "start"), "start");
  // The count was not reset after the refused names above, so it also shows that those log no
  // error.
  EXPECT_EQ(errors_, 1) << "a corrupt table is reported once";
}

TEST_F(LocalizationTest, listeners_hear_of_real_changes_only) {
  Localization l(dir_.string());
  int calls = 0;
  int id = l.addLocaleChangedListener([&] { ++calls; });
  int selfRemoving = 0;
  // Declared ahead of the lambda, which captures it by reference and reads the id that is assigned
  // only afterwards.
  int other = 0;
  other = l.addLocaleChangedListener([&] {
    ++selfRemoving;
    // Removes itself while listeners are being called, which the notifying loop has to survive.
    l.removeLocaleChangedListener(other);
  });

  EXPECT_TRUE(l.selectLocale("ru"));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(l.selectLocale("ru"));
  EXPECT_EQ(calls, 1) << "choosing the selected locale again is no change";
  EXPECT_FALSE(l.selectLocale("xx"));
  // Eight locales make 0 to 7 the valid range, so 8 and -1 are the nearest values outside it.
  EXPECT_FALSE(l.selectIndex(8));
  EXPECT_FALSE(l.selectIndex(-1));
  EXPECT_EQ(l.selected().code, "ru");
  EXPECT_EQ(calls, 1);

  EXPECT_TRUE(l.selectIndex(7));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(selfRemoving, 1);
  l.removeLocaleChangedListener(id);
  l.selectIndex(0);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace hv
