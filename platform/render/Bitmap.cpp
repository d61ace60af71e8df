/*
 * Fills Bitmaps with RGBA pixels, either decoded from a picture file or computed. Each path yields
 * four bytes per pixel in rows without padding, the layout at() indexes. The stb_image code is
 * compiled into this source, so its implementation macro must not be defined in a second one. A
 * failed load returns the empty bitmap and gives the reason through the optional error string.
 */
#include "platform/render/Bitmap.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "platform/data/Files.h"

namespace hv {

Bitmap Bitmap::loadFile(const std::string& path, std::string* error) {
  Bitmap img;
  int w = 0, h = 0, n = 0;
  std::string why;
  auto bytes = Files::readRegularFile(path, kMaxFileBytes, &why);
  if (!bytes) {
    if (error) *error = path + ": " + why;
    return img;
  }
  // The final 4 makes stb_image expand the picture to RGBA, so the buffer holds w * h * 4 bytes
  // even when n reports 3 channels in the file.
  stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()), static_cast<int>(bytes->size()), &w, &h, &n, 4);
  if (!data) {
    if (error) *error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
    return img;
  }
  img.width = w;
  img.height = h;
  img.channels = 4;
  img.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  return img;
}

Bitmap Bitmap::missing(int size) {
  Bitmap img{size, size, 4, {}};
  img.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Cells are 8 pixels wide: pixel (8, 0) gives 1 + 0, odd and magenta, while (8, 8) gives 2,
      // even and grey.
      bool odd = ((x / 8) + (y / 8)) % 2 != 0;
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = odd ? 230 : 90;
      p[1] = odd ? 40 : 90;
      p[2] = odd ? 230 : 90;
      p[3] = 255;
    }
  return img;
}

Bitmap Bitmap::solid(int w, int h, Color c) {
  Bitmap img{w, h, 4, {}};
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  // Adding 0.5 rounds to nearest where the cast alone would truncate: 0.5 becomes 128.
  auto b = [](float v) { return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f); };
  for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
    img.pixels[i] = b(c.r);
    img.pixels[i + 1] = b(c.g);
    img.pixels[i + 2] = b(c.b);
    img.pixels[i + 3] = b(c.a);
  }
  return img;
}

Bitmap Bitmap::softDot(int size) {
  Bitmap img{size, size, 4, {}};
  img.pixels.resize(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      float a = clamp01(1.0f - std::sqrt(dx * dx + dy * dy));
      std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = p[1] = p[2] = 255;
      // Smoothstep eases the alpha at both centre and rim: halfway out a is 0.5, giving 127, and
      // beyond the rim a is clamped to 0.
      p[3] = static_cast<std::uint8_t>(a * a * (3 - 2 * a) * 255.0f);
    }
  return img;
}

}  // namespace hv
