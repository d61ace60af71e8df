#include "platform/data/Files.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace hv {
namespace {
namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hv_files_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    Files::setBeforeRenameHook(nullptr);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::string> everything() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

// Restores an environment variable when the test ends.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~EnvVar() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(FilesTest, text_and_bytes_round_trip_including_zero_bytes_and_empty_files) {
  const std::string text("line\n\0nul\r\n\xff", 13);
  ASSERT_TRUE(Files::writeText(path("a.txt"), text));
  EXPECT_EQ(Files::readText(path("a.txt")), text);

  const std::vector<std::uint8_t> bytes{0, 1, 2, 255, 0};
  ASSERT_TRUE(Files::writeBytes(path("b.bin"), bytes));
  EXPECT_EQ(Files::readBytes(path("b.bin")), bytes);

  ASSERT_TRUE(Files::writeText(path("empty"), ""));
  EXPECT_EQ(Files::readText(path("empty")), std::string());

  ASSERT_TRUE(Files::writeText(path("a.txt"), "short"));
  EXPECT_EQ(Files::readText(path("a.txt")), "short") << "a shorter rewrite must not keep the old tail";
  EXPECT_EQ(everything(), (std::vector<std::string>{"a.txt", "b.bin", "empty"})) << "no temporary file may stay behind";
}

TEST_F(FilesTest, reading_what_is_not_a_file_gives_nothing) {
  EXPECT_FALSE(Files::readText(path("missing")));
  EXPECT_FALSE(Files::readBytes(path("missing")));
  EXPECT_FALSE(Files::readText(dir_.string()));
}

TEST_F(FilesTest, crash_between_write_and_rename_keeps_the_old_file_and_hides_the_leftover) {
  ASSERT_TRUE(Files::writeText(path("slot.vurk"), "old"));
  std::string leftover;
  Files::setBeforeRenameHook([&](const std::string& temp) {
    leftover = temp;
    return false;
  });
  EXPECT_FALSE(Files::writeText(path("slot.vurk"), "new and longer"));
  Files::setBeforeRenameHook(nullptr);

  ASSERT_FALSE(leftover.empty());
  EXPECT_EQ(fs::path(leftover).parent_path(), dir_) << "the temporary file must sit beside its target so rename is atomic";
  EXPECT_EQ(Files::readText(leftover), "new and longer") << "the temporary file was complete before the rename";
  EXPECT_EQ(Files::readText(path("slot.vurk")), "old");
  EXPECT_EQ(Files::list(dir_.string()), std::vector<std::string>{"slot.vurk"});
  EXPECT_EQ(Files::list(dir_.string(), ".vurk"), std::vector<std::string>{"slot.vurk"});

  // The next write of the same file is not disturbed by the leftover, and a later start sweeps it.
  ASSERT_TRUE(Files::writeText(path("slot.vurk"), "newer"));
  EXPECT_EQ(Files::readText(path("slot.vurk")), "newer");
  Files files(dir_.string(), path("pictures"));
  files.persistentDataPath();
  EXPECT_FALSE(Files::exists(leftover));
  EXPECT_EQ(Files::readText(path("slot.vurk")), "newer");
}

TEST_F(FilesTest, failed_write_leaves_the_old_content_and_no_temporary_file) {
  ASSERT_TRUE(Files::writeText(path("big.dat"), "old"));

  // A file-size limit makes the write itself fail part-way, as a full disk would.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  bool written = Files::writeText(path("big.dat"), std::string(64 * 1024, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(written);
  EXPECT_EQ(Files::readText(path("big.dat")), "old");
  EXPECT_EQ(everything(), std::vector<std::string>{"big.dat"});
}

TEST_F(FilesTest, writes_that_cannot_happen_fail_cleanly) {
  EXPECT_FALSE(Files::writeText(path("no/such/folder/x.txt"), "x"));
  fs::create_directories(dir_ / "taken");
  EXPECT_FALSE(Files::writeText(path("taken"), "x")) << "a folder is never replaced by a file";
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
  EXPECT_EQ(everything(), std::vector<std::string>{"taken"});
}

TEST_F(FilesTest, list_gives_sorted_names_of_matching_regular_files_only) {
  for (const char* name : {"c.vurk", "a.vurk", "b.txt", "B.vurk", "vurk", "a.vurk.bak"}) ASSERT_TRUE(Files::writeText(path(name), name));
  fs::create_directories(dir_ / "d.vurk");

  EXPECT_EQ(Files::list(dir_.string(), ".vurk"), (std::vector<std::string>{"B.vurk", "a.vurk", "c.vurk"}));
  EXPECT_EQ(Files::list(dir_.string()), (std::vector<std::string>{"B.vurk", "a.vurk", "a.vurk.bak", "b.txt", "c.vurk", "vurk"}));
  EXPECT_TRUE(Files::list(path("missing")).empty());
}

TEST_F(FilesTest, remove_reports_whether_something_went) {
  ASSERT_TRUE(Files::writeText(path("a"), "x"));
  EXPECT_TRUE(Files::remove(path("a")));
  EXPECT_FALSE(Files::exists(path("a")));
  EXPECT_FALSE(Files::remove(path("a")));

  ASSERT_TRUE(Files::createDirectories(path("x/y/z")));
  EXPECT_TRUE(Files::createDirectories(path("x/y/z"))) << "an existing folder is fine";
  EXPECT_FALSE(Files::remove(path("x"))) << "a folder with contents is not removed";
  EXPECT_TRUE(fs::is_directory(dir_ / "x/y/z"));
  ASSERT_TRUE(Files::writeText(path("file"), "x"));
  EXPECT_FALSE(Files::createDirectories(path("file/sub")));
}

TEST_F(FilesTest, only_names_of_interrupted_writes_count_as_temporary) {
  EXPECT_TRUE(Files::isTemporaryName(".save.vurk.tmp-123-0"));
  EXPECT_TRUE(Files::isTemporaryName(".save.vurk.tmp-123-9f0c2ab1"));
  EXPECT_FALSE(Files::isTemporaryName(".save.vurk.tmp-123-9F0C2AB1"));
  EXPECT_FALSE(Files::isTemporaryName("save.vurk.tmp-123-0"));
  EXPECT_FALSE(Files::isTemporaryName(".save.vurk.tmp-"));
  EXPECT_FALSE(Files::isTemporaryName(".save.vurk.tmp-12x-0"));
  EXPECT_FALSE(Files::isTemporaryName(".hidden"));
  EXPECT_FALSE(Files::isTemporaryName(".tmp-1-2"));
}

TEST_F(FilesTest, folders_follow_the_xdg_settings_and_are_made_on_first_use) {
  EnvVar home("HOME", path("home"));
  EnvVar config("XDG_CONFIG_HOME", std::nullopt);
  EnvVar pictures("XDG_PICTURES_DIR", std::nullopt);
  {
    EnvVar data("XDG_DATA_HOME", path("data"));
    EXPECT_EQ(Files::defaultPersistentDir(), path("data") + "/halvoreth");
  }
  {
    EnvVar data("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(Files::defaultPersistentDir(), path("home") + "/.local/share/halvoreth");
  }
  EXPECT_EQ(Files::defaultPicturesDir(), path("home") + "/Pictures");

  fs::create_directories(dir_ / "home/.config");
  std::ofstream(dir_ / "home/.config/user-dirs.dirs") << "# written by the desktop\n"
                                                         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                         "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  EXPECT_EQ(Files::defaultPicturesDir(), path("home") + "/Bilder");
  {
    EnvVar direct("XDG_PICTURES_DIR", path("shots"));
    EXPECT_EQ(Files::defaultPicturesDir(), path("shots"));
  }

  EnvVar data("XDG_DATA_HOME", path("data"));
  Files files("", "");
  EXPECT_FALSE(Files::exists(path("data/halvoreth")));
  EXPECT_EQ(files.persistentDataPath(), path("data") + "/halvoreth");
  EXPECT_TRUE(fs::is_directory(dir_ / "data/halvoreth"));
  EXPECT_EQ(files.picturesPath(), path("home") + "/Bilder");
  EXPECT_TRUE(fs::is_directory(dir_ / "home/Bilder"));
}

TEST_F(FilesTest, a_write_through_a_symbolic_link_replaces_the_file_it_leads_to_and_keeps_the_link) {
  fs::create_directories(dir_ / "real");
  ASSERT_TRUE(Files::writeText(path("real/prefs.json"), "old"));
  fs::create_symlink("real/prefs.json", dir_ / "relative");
  fs::create_symlink(dir_ / "relative", dir_ / "chain");
  fs::create_symlink("real/not-yet.json", dir_ / "dangling");

  ASSERT_TRUE(Files::writeText(path("relative"), "one"));
  ASSERT_TRUE(Files::writeText(path("chain"), "two"));
  ASSERT_TRUE(Files::writeText(path("dangling"), "three"));

  EXPECT_EQ(Files::readText(path("real/prefs.json")), "two");
  EXPECT_EQ(Files::readText(path("real/not-yet.json")), "three");
  for (const char* link : {"relative", "chain", "dangling"}) EXPECT_TRUE(fs::is_symlink(dir_ / link)) << link;
  EXPECT_EQ(Files::list(path("real")), (std::vector<std::string>{"not-yet.json", "prefs.json"})) << "no temporary file may stay behind";
}

TEST_F(FilesTest, a_write_never_replaces_a_folder_device_or_pipe_even_through_a_link) {
  fs::create_directories(dir_ / "folder");
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  fs::create_symlink(dir_ / "folder", dir_ / "to-folder");
  fs::create_symlink(dir_ / "pipe", dir_ / "to-pipe");
  fs::create_symlink("loop-b", dir_ / "loop-a");
  fs::create_symlink("loop-a", dir_ / "loop-b");

  for (const char* name : {"to-folder", "to-pipe", "loop-a"}) EXPECT_FALSE(Files::writeText(path(name), "x")) << name;
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  EXPECT_EQ(everything(), (std::vector<std::string>{"folder", "loop-a", "loop-b", "pipe", "to-folder", "to-pipe"}));
}

TEST_F(FilesTest, names_and_paths_too_long_for_the_system_fail_without_throwing) {
  const std::string longest(NAME_MAX, 'n');
  ASSERT_TRUE(Files::writeText(path(longest), "fits")) << "the temporary file's longer name must still fit";
  EXPECT_EQ(Files::readText(path(longest)), "fits");
  EXPECT_EQ(everything(), std::vector<std::string>{longest});

  const std::string overlong = path(std::string(NAME_MAX + 1, 'n'));
  std::string deep = dir_.string();
  while (deep.size() <= PATH_MAX) deep += "/" + std::string(200, 'd');
  for (const std::string& p : {overlong, deep, overlong + "/sub"}) {
    EXPECT_FALSE(Files::createDirectories(p));
    EXPECT_FALSE(Files::writeText(p, "x"));
    EXPECT_FALSE(Files::readText(p));
    EXPECT_FALSE(Files::exists(p));
  }
  Files files(overlong, path("pictures"));
  EXPECT_FALSE(files.persistentDataAvailable());
  EXPECT_TRUE(Files(path("data"), path("pictures")).persistentDataAvailable());
}

// The leftover names a start may find, and whether the start may delete them.
TEST_F(FilesTest, the_start_removes_only_temporaries_whose_write_is_over) {
  long pidMax = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  const std::string dead = std::to_string(pidMax + 1);        // no process can have this number
  const std::string live = std::to_string(::getppid());       // the shell or runner that started us
  const std::string self = std::to_string(::getpid());
  struct Row {
    std::string name;
    bool removed;
    bool untouchedForHours = false;
  };
  const std::vector<Row> rows = {
      {".preferences.json.tmp-" + dead + "-0badf00d", true},
      {".preferences.json.tmp-" + dead + "-7", true},  // an earlier build's counter
      {".preferences.json.tmp-" + self + "-0000abcd", true},  // an earlier run that had our number
      {".preferences.json.tmp-" + live + "-1234abcd", false},  // another game saving right now
      {".preferences.json.tmp-" + live + "-5678abcd", true, true},  // its number passed on long ago
      {"preferences.json.tmp-" + dead + "-1", false},  // not one of ours
  };
  for (const Row& row : rows) {
    ASSERT_TRUE(Files::writeText(path(row.name), "partial"));
    if (row.untouchedForHours) fs::last_write_time(dir_ / row.name, fs::file_time_type::clock::now() - std::chrono::hours(2));
  }
  Files files(dir_.string(), path("pictures"));
  files.persistentDataPath();
  for (const Row& row : rows) EXPECT_EQ(Files::exists(path(row.name)), !row.removed) << row.name;
}

TEST_F(FilesTest, a_write_under_way_in_this_process_survives_a_clean_up_of_its_folder) {
  std::string temp;
  int removedMeanwhile = -1;
  Files::setBeforeRenameHook([&](const std::string& t) {
    temp = t;
    removedMeanwhile = Files::removeLeftoverTemporaries(dir_.string());
    return true;
  });
  ASSERT_TRUE(Files::writeText(path("prefs.json"), "mine"));
  EXPECT_EQ(removedMeanwhile, 0);
  EXPECT_TRUE(Files::isTemporaryName(fs::path(temp).filename().string()));
  EXPECT_NE(temp.find(".prefs.json.tmp-" + std::to_string(::getpid()) + "-"), std::string::npos);
  EXPECT_EQ(Files::readText(path("prefs.json")), "mine");
}

TEST_F(FilesTest, a_clean_up_for_one_file_leaves_the_leftovers_of_others) {
  const std::string longName(NAME_MAX, 'p');
  for (const std::string& target : {std::string("shot.png"), std::string("other.png"), longName}) {
    Files::setBeforeRenameHook([](const std::string&) { return false; });
    EXPECT_FALSE(Files::writeText(path(target), "partial"));
  }
  Files::setBeforeRenameHook(nullptr);
  ASSERT_EQ(everything().size(), 3u);
  EXPECT_EQ(Files::removeLeftoverTemporaries(dir_.string(), "shot.png"), 1);
  EXPECT_EQ(Files::removeLeftoverTemporaries(dir_.string(), longName), 1) << "a long name is cut in its temporary's name";
  ASSERT_EQ(everything().size(), 1u);
  EXPECT_EQ(everything()[0].rfind(".other.png.tmp-", 0), 0u);
}

}  // namespace
}  // namespace hv
