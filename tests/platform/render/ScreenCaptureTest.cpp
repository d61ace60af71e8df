#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ScreenCapture.h"
#include "support/TestWorld.h"

using namespace hv;

namespace {

TEST(ScreenCapture, headless_captures_a_synthetic_frame_of_the_screen_size) {
  Camera::setScreenSize(320, 180);
  Bitmap img = ScreenCapture::capture(3);
  Camera::setScreenSize(1280, 720);
  EXPECT_EQ(img.width, 320);
  EXPECT_EQ(img.height, 180);
  EXPECT_EQ(img.channels, 3);
  // Not one flat colour: a thumbnail of it must look like a picture.
  EXPECT_NE(img.at(0, 0)[2], img.at(0, 179)[2]);
}

TEST(ScreenCapture, the_png_written_reads_back_with_its_size_and_pixels) {
  std::string dir = hvtest::freshDir("capture");
  Bitmap img = Bitmap::solid(7, 5, {1, 0, 0, 1});
  img.pixels[4 * 8 + 1] = 200;  // one pixel of row 1 turned yellow
  std::string path = dir + "/shots/a.png";
  ASSERT_TRUE(ScreenCapture::writePng(img, path));
  Bitmap back = Bitmap::loadFile(path);
  ASSERT_EQ(back.width, 7);
  ASSERT_EQ(back.height, 5);
  EXPECT_EQ(back.at(1, 1)[1], 200);
  EXPECT_EQ(back.at(0, 0)[1], 0);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(ScreenCapture, an_unwritable_path_fails_with_an_error_and_keeps_the_old_file) {
  std::string dir = hvtest::freshDir("capture-bad");
  std::string blocker = dir + "/file";
  { std::FILE* f = std::fopen(blocker.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  auto errors = Log::errorCount();
  EXPECT_FALSE(ScreenCapture::writePng(Bitmap::solid(2, 2, Color::white()), blocker + "/under-a-file.png"));
  EXPECT_GT(Log::errorCount(), errors);
  EXPECT_EQ(std::filesystem::file_size(blocker), 4u);
  EXPECT_FALSE(ScreenCapture::writePng(Bitmap{}, dir + "/empty.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/empty.png"));
}

TEST(ScreenCapture, a_window_reader_replaces_the_synthetic_frame) {
  ScreenCapture::setReader([] { return Bitmap::solid(4, 3, {0, 1, 0, 1}); });
  Bitmap img = ScreenCapture::capture(4);
  ScreenCapture::setReader({});
  EXPECT_EQ(img.width, 4);
  EXPECT_EQ(img.channels, 4);
  EXPECT_EQ(img.at(3, 2)[1], 255);
  EXPECT_FALSE(ScreenCapture::hasReader());
}

TEST(Bitmap, a_missing_or_corrupt_picture_reports_why) {
  std::string dir = hvtest::freshDir("image");
  std::string bad = dir + "/bad.png";
  { std::FILE* f = std::fopen(bad.c_str(), "w"); std::fputs("not a png", f); std::fclose(f); }
  std::string err;
  EXPECT_TRUE(Bitmap::loadFile(bad, &err).empty());
  EXPECT_NE(err.find("bad.png"), std::string::npos);
  err.clear();
  EXPECT_TRUE(Bitmap::loadFile(dir + "/none.png", &err).empty());
  EXPECT_FALSE(err.empty());
  Bitmap m = Bitmap::missing(16);
  EXPECT_EQ(m.width, 16);
  EXPECT_NE(m.at(0, 0)[0], m.at(8, 0)[0]);  // a checker, so it stands out
}

}  // namespace
