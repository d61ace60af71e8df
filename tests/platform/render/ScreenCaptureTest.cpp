/*
 * These tests follow a picture from capture through PNG encoding to disk and back. A capture comes
 * from an installed reader, or from a synthetic frame of the current screen size when there is
 * none. The encoded bytes are checked twice, once chunk by chunk with zlib and once through
 * Bitmap::loadFile, the loader used for pictures. The screen size and the reader are shared by the
 * whole process, so a test that changes either puts it back, before the checks that could end the
 * test early. The failure cases expect an error and no damaged or stray file.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "platform/core/Log.h"
#include "platform/data/Files.h"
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
  // The bitmap has four bytes a pixel and seven pixels a row, so pixel 8 is x 1, y 1, and the
  // added 1 picks its green byte.
  img.pixels[4 * 8 + 1] = 200;  // one pixel of row 1 turned yellow
  // The test doesn't create the "shots" folder, so writePng has to.
  std::string path = dir + "/shots/a.png";
  ASSERT_TRUE(ScreenCapture::writePng(img, path));
  Bitmap back = Bitmap::loadFile(path);
  ASSERT_EQ(back.width, 7);
  ASSERT_EQ(back.height, 5);
  EXPECT_EQ(back.at(1, 1)[1], 200);
  EXPECT_EQ(back.at(0, 0)[1], 0);
  // No temporary file may stay beside the finished picture.
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// Walks a PNG's chunks, checking each CRC, and inflates the joined IDAT data with zlib, which
// also checks the stream's own checksum (stb's reader skips both). Returns the filtered rows.
std::vector<std::uint8_t> checkedRows(const std::vector<std::uint8_t>& png, int width, int height, int colourType) {
  static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  EXPECT_GE(png.size(), 8u);
  EXPECT_EQ(std::memcmp(png.data(), kSignature, 8), 0);
  // PNG stores its numbers with the high byte first, whatever the machine's own order.
  auto be32 = [&](std::size_t at) {
    return std::uint32_t{png[at]} << 24 | std::uint32_t{png[at + 1]} << 16 | std::uint32_t{png[at + 2]} << 8 | png[at + 3];
  };
  std::vector<std::uint8_t> idat;
  std::vector<std::string> types;
  // A chunk is a 4-byte length, a 4-byte type, n bytes of data and a 4-byte CRC, 12 + n in all, so
  // fewer than 12 bytes left can't hold one.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t n = be32(at);
    // A length that reaches past the end stops the walk before anything outside the buffer is
    // read.
    if (at + 12 + n > png.size()) break;
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    types.push_back(type);
    // The CRC covers the type and the data but not the length, hence n + 4 bytes from offset 4.
    EXPECT_EQ(crc32(0, &png[at + 4], n + 4), be32(at + 8 + n)) << type;
    // The header's data starts at offset 8: width, height, then one byte each for bit depth and
    // colour type.
    if (type == "IHDR") {
      EXPECT_EQ(be32(at + 8), static_cast<std::uint32_t>(width));
      EXPECT_EQ(be32(at + 12), static_cast<std::uint32_t>(height));
      EXPECT_EQ(png[at + 16], 8);  // bits per channel
      EXPECT_EQ(png[at + 17], colourType);
    }
    // The compressed stream may be split over several IDAT chunks and inflates only once they are
    // joined in order.
    if (type == "IDAT") idat.insert(idat.end(), &png[at + 8], &png[at + 8 + n]);
    at += 12 + n;
  }
  EXPECT_EQ(types.front(), "IHDR");
  EXPECT_EQ(types.back(), "IEND");
  // Each row carries one filter byte before its pixels. The extra byte at the end lets a stream
  // that is too long show: 13 by 7 in RGB needs 7 * (39 + 1) = 280, and a 281st byte would make
  // the size differ.
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * (colourType == 6 ? 4 : 3) + height + 1);
  uLongf size = rows.size();
  EXPECT_EQ(uncompress(rows.data(), &size, idat.data(), idat.size()), Z_OK);
  // uncompress has set size to the bytes really produced, which the caller compares with the
  // expected count.
  rows.resize(size);
  return rows;
}

TEST(ScreenCapture, an_encoded_picture_is_a_valid_png_of_exactly_its_pixels) {
  struct Case {
    const char* what;
    int width, height, channels;
    bool noise;
  };
  const Case cases[] = {
      {"one pixel", 1, 1, 3, false},
      {"an odd width", 13, 7, 3, true},
      {"an odd width with alpha", 9, 4, 4, true},
      {"a thin column", 1, 40, 3, true},
      {"rows wider than a compression band", 25000, 3, 3, true},
      {"the screen, noise", 1280, 720, 3, true},
      {"the screen, the headless frame", 1280, 720, 3, false},
  };
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Camera::setScreenSize(c.width, c.height);
    Bitmap img = ScreenCapture::capture(c.channels);
    Camera::setScreenSize(1280, 720);
    ASSERT_EQ(img.pixels.size(), static_cast<std::size_t>(c.width) * c.height * c.channels);
    if (c.noise)
      for (std::uint8_t& b : img.pixels) b = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> png = ScreenCapture::encodePng(img);
    // Colour type 6 is RGB with alpha and 2 is plain RGB.
    std::vector<std::uint8_t> rows = checkedRows(png, c.width, c.height, c.channels == 4 ? 6 : 2);
    EXPECT_EQ(rows.size(), (static_cast<std::size_t>(c.width) * c.channels + 1) * c.height);

    // Read back as the game reads every picture, each pixel as captured.
    std::string path = hvtest::freshDir("capture-table") + "/a.png";
    ASSERT_TRUE(Files::writeBytes(path, png));
    Bitmap back = Bitmap::loadFile(path);
    ASSERT_EQ(back.width, c.width);
    ASSERT_EQ(back.height, c.height);
    // Mismatches are counted and checked once, so a broken picture gives one failure instead of
    // one per byte. The loader hands back four channels; for a three-channel source the fourth
    // must read 255.
    std::size_t wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int k = 0; k < 4; ++k) wrong += back.at(x, y)[k] != (k < c.channels ? img.at(x, y)[k] : 255);
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(ScreenCapture, a_window_frame_captured_as_rgb_keeps_every_pixel_but_the_alpha) {
  for (int width : {1, 2, 5, 1280}) {
    SCOPED_TRACE(width);
    Bitmap frame{width, 3, 4, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * 3 * 4)};
    std::mt19937 random(static_cast<unsigned>(width));
    for (std::uint8_t& b : frame.pixels) b = static_cast<std::uint8_t>(random());
    // The reader refers to this iteration's frame, so it has to be cleared before the frame goes.
    // That happens ahead of the assertions, since a failing one leaves the test at once.
    ScreenCapture::setReader([&] { return frame; });
    Bitmap rgb = ScreenCapture::capture(3);
    ScreenCapture::setReader({});
    ASSERT_EQ(rgb.channels, 3);
    ASSERT_EQ(rgb.pixels.size(), static_cast<std::size_t>(width) * 3 * 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb.at(x, y)[k], frame.at(x, y)[k]) << x << "," << y;
  }
}

TEST(ScreenCapture, an_unwritable_path_fails_with_an_error_and_keeps_the_old_file) {
  std::string dir = hvtest::freshDir("capture-bad");
  std::string blocker = dir + "/file";
  { std::FILE* f = std::fopen(blocker.c_str(), "w"); std::fputs("keep", f); std::fclose(f); }
  auto errors = Log::errorCount();
  // The path treats an ordinary file as a folder, so it can't be created. The old file must still
  // hold its four bytes, "keep".
  EXPECT_FALSE(ScreenCapture::writePng(Bitmap::solid(2, 2, Color::white()), blocker + "/under-a-file.png"));
  EXPECT_GT(Log::errorCount(), errors);
  EXPECT_EQ(std::filesystem::file_size(blocker), 4u);
  // A picture without pixels is refused, and no empty file is left behind.
  EXPECT_FALSE(ScreenCapture::writePng(Bitmap{}, dir + "/empty.png"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/empty.png"));
}

TEST(ScreenCapture, a_window_reader_replaces_the_synthetic_frame) {
  ScreenCapture::setReader([] { return Bitmap::solid(4, 3, {0, 1, 0, 1}); });
  // The size now comes from the reader's 4 by 3 picture and not from the screen.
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
  // Clearing the text makes sure the second load writes a message of its own.
  err.clear();
  EXPECT_TRUE(Bitmap::loadFile(dir + "/none.png", &err).empty());
  EXPECT_FALSE(err.empty());
  Bitmap m = Bitmap::missing(16);
  EXPECT_EQ(m.width, 16);
  EXPECT_NE(m.at(0, 0)[0], m.at(8, 0)[0]);  // a checker, so it stands out
}

}  // namespace
