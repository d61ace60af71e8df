#pragma once
// Pixels in memory, top row first, 8 bits per channel: pictures loaded from PNG files under
// content/ and frames read back from the screen.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct Bitmap {
  int width = 0;
  int height = 0;
  int channels = 4;
  std::vector<std::uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * channels]; }

  // A picture file bigger than this is damage, not a texture.
  static constexpr std::uint64_t kMaxFileBytes = 64u << 20;
  // Reads a PNG (or any picture stb_image reads) as RGBA; empty with `error` set on failure.
  // Only regular files are read.
  static Bitmap loadFile(const std::string& path, std::string* error = nullptr);
  // The picture a missing texture is replaced by: a magenta-grey checker, so it stands out.
  static Bitmap missing(int size = 64);
  static Bitmap solid(int w, int h, Color c);
  // A white disc fading to transparent at the rim (particles, blobs).
  static Bitmap softDot(int size = 64);
};

}  // namespace hv
