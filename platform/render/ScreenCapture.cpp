#include "platform/render/ScreenCapture.h"

#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/data/Files.h"
#include "platform/render/Camera.h"

#include <zlib.h>

#include <cstdlib>

// Pictures are compressed by zlib at its fastest level: a save's screen-sized thumbnail is taken
// while the player waits, and stb's own compressor takes several times as long for little gain.
static unsigned char* hvZlibCompress(unsigned char* data, int length, int* outLength, int /*quality*/) {
  uLongf size = compressBound(static_cast<uLong>(length));
  auto* out = static_cast<unsigned char*>(std::malloc(size));
  if (!out) return nullptr;
  if (compress2(out, &size, data, static_cast<uLong>(length), Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *outLength = static_cast<int>(size);
  return out;
}
#define STBIW_ZLIB_COMPRESS hvZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace hv {
namespace {
ScreenCapture::Reader& reader() {
  static ScreenCapture::Reader r;
  return r;
}

Bitmap synthetic(int w, int h) {
  // A sky-to-ground gradient: recognisably a "picture" in thumbnails, and never blank.
  Bitmap img{w, h, 4, {}};
  img.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y) {
    float t = static_cast<float>(y) / static_cast<float>(h > 1 ? h - 1 : 1);
    Color c = t < 0.55f ? Color::lerp({0.35f, 0.55f, 0.85f}, {0.80f, 0.86f, 0.95f}, t / 0.55f)
                        : Color::lerp({0.45f, 0.50f, 0.40f}, {0.30f, 0.33f, 0.26f}, (t - 0.55f) / 0.45f);
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                                static_cast<std::uint8_t>(c.b * 255), 255};
    std::uint8_t* row = &img.pixels[static_cast<std::size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) std::memcpy(row + static_cast<std::size_t>(x) * 4, px, 4);
  }
  return img;
}

Bitmap toChannels(Bitmap img, int channels) {
  if (img.channels == channels || img.empty()) return img;
  Bitmap out{img.width, img.height, channels, {}};
  out.pixels.resize(static_cast<std::size_t>(img.width) * img.height * channels);
  const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
  if (img.channels == 4 && channels == 3) {
    const std::uint8_t* from = img.pixels.data();
    std::uint8_t* to = out.pixels.data();
    for (std::size_t i = 0; i < n; ++i, from += 4, to += 3) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
    return out;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      out.pixels[i * channels + c] = c < img.channels ? img.pixels[i * img.channels + c] : 255;
  return out;
}

void appendBytes(void* ctx, void* data, int size) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(ctx);
  auto* b = static_cast<std::uint8_t*>(data);
  v->insert(v->end(), b, b + size);
}
}  // namespace

void ScreenCapture::setReader(Reader r) { reader() = std::move(r); }
bool ScreenCapture::hasReader() { return static_cast<bool>(reader()); }

Bitmap ScreenCapture::capture(int channels) {
  Bitmap img;
  if (reader()) img = reader()();
  if (img.empty()) img = synthetic(Camera::screenWidth(), Camera::screenHeight());
  return toChannels(std::move(img), channels == 4 ? 4 : 3);
}

std::vector<std::uint8_t> ScreenCapture::encodePng(const Bitmap& img) {
  std::vector<std::uint8_t> out;
  if (img.empty()) return out;
  // One filter for every row (the left neighbour): trying all five per row costs more than
  // the few bytes it saves on screen pictures.
  stbi_write_force_png_filter = 1;
  stbi_write_png_to_func(appendBytes, &out, img.width, img.height, img.channels, img.pixels.data(), img.width * img.channels);
  return out;
}

bool ScreenCapture::writePng(const Bitmap& img, const std::string& path) {
  std::vector<std::uint8_t> bytes = encodePng(img);
  if (bytes.empty()) {
    Log::error("screen capture: nothing to write to {}", path);
    return false;
  }
  std::error_code ec;
  std::filesystem::path target(path);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  return Files::writeBytes(path, bytes);
}

bool ScreenCapture::captureToFile(const std::string& path, int channels) { return writePng(capture(channels), path); }

void ScreenCapture::removeLeftovers(const std::string& path) {
  if (path.empty()) return;
  std::filesystem::path target(Files::followLinks(path));
  Files::removeLeftoverTemporaries(target.has_parent_path() ? target.parent_path().string() : ".",
                                   target.filename().string());
}

}  // namespace hv
