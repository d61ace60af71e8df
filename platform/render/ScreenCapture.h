#pragma once
// Captures what is on screen: save thumbnails, phone photographs and the developer screenshot.
// The window backend installs a reader of its last finished frame; without one (headless) a
// synthetic frame of the screen's size is made, so the same game code writes a real PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"

namespace hv {

class ScreenCapture {
 public:
  using Reader = std::function<Bitmap()>;
  // Installed by the window while it runs; an empty function removes it.
  static void setReader(Reader r);
  static bool hasReader();

  // The screen as RGB (channels 3) or RGBA (4), top row first.
  static Bitmap capture(int channels = 3);
  // PNG bytes of a picture (empty on failure).
  static std::vector<std::uint8_t> encodePng(const Bitmap& img);
  // Writes the picture as PNG through a temporary file renamed over `path`; false (with a
  // logged error) when it cannot be written.
  static bool writePng(const Bitmap& img, const std::string& path);
  static bool captureToFile(const std::string& path, int channels = 3);
  // Deletes what a run killed while writing `path` left beside it; backends call it when they
  // start with a screenshot to write.
  static void removeLeftovers(const std::string& path);
};

}  // namespace hv
