// Reading content files: only regular files under a size cap, whatever sits at the path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/data/Files.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

TEST(RegularFile, only_a_regular_file_within_the_cap_is_read_and_anything_else_says_why) {
  const std::string dir = hvtest::freshDir("regular-file");
  std::ofstream(dir + "/ten.json") << "0123456789";
  fs::create_directories(dir + "/folder.json");
  ASSERT_EQ(::mkfifo((dir + "/pipe.json").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir + "/zero.json");
  fs::create_symlink(dir + "/ten.json", dir + "/link.json");

  struct Row {
    const char* file;
    std::uint64_t cap;
    const char* why;  // empty: read in full
  } rows[] = {
      {"ten.json", 10, ""},
      {"link.json", 10, ""},
      {"ten.json", 9, "is 10 bytes, over the limit of 9"},
      {"none.json", 10, "not found"},
      {"folder.json", 10, "is a folder, not a file"},
      {"pipe.json", 10, "is a pipe, not a file"},   // would wait for a writer for ever
      {"zero.json", 10, "is a device, not a file"},  // would read until memory runs out
  };
  for (const auto& r : rows) {
    std::string why;
    auto text = hv::Files::readRegularFile(dir + "/" + r.file, r.cap, &why);
    if (*r.why == '\0') {
      ASSERT_TRUE(text) << r.file << ": " << why;
      EXPECT_EQ(*text, "0123456789") << r.file;
    } else {
      EXPECT_FALSE(text) << r.file;
      EXPECT_EQ(why, r.why) << r.file;
    }
  }
}

}  // namespace
