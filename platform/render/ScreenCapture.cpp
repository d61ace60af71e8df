#include "platform/render/ScreenCapture.h"

#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/data/Files.h"
#include "platform/render/Camera.h"

#include <zlib.h>

#include <algorithm>

namespace hv {
namespace {
ScreenCapture::Reader& reader() {
  static ScreenCapture::Reader r;
  return r;
}

Bitmap synthetic(int w, int h, int channels) {
  // A sky-to-ground gradient: recognisably a "picture" in thumbnails, and never blank. It is
  // made in the channels asked for, so no second frame-sized copy is needed to drop the alpha.
  Bitmap img{w, h, channels, {}};
  const std::size_t rowBytes = static_cast<std::size_t>(w) * channels;
  img.pixels.resize(rowBytes * h);
  for (int y = 0; y < h; ++y) {
    float t = static_cast<float>(y) / static_cast<float>(h > 1 ? h - 1 : 1);
    Color c = t < 0.55f ? Color::lerp({0.35f, 0.55f, 0.85f}, {0.80f, 0.86f, 0.95f}, t / 0.55f)
                        : Color::lerp({0.45f, 0.50f, 0.40f}, {0.30f, 0.33f, 0.26f}, (t - 0.55f) / 0.45f);
    const std::uint8_t px[4] = {static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                                static_cast<std::uint8_t>(c.b * 255), 255};
    std::uint8_t* row = &img.pixels[static_cast<std::size_t>(y) * rowBytes];
    // One pixel, then the filled part copied onto the rest: a row of one colour either way.
    if (w > 0) std::memcpy(row, px, static_cast<std::size_t>(channels));
    for (std::size_t filled = static_cast<std::size_t>(channels); filled < rowBytes; filled *= 2)
      std::memcpy(row + filled, row, std::min(filled, rowBytes - filled));
  }
  return img;
}

Bitmap toChannels(Bitmap img, int channels) {
  if (img.channels == channels || img.empty()) return img;
  const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
  if (img.channels == 4 && channels == 3) {
    // The window's frame loses its alpha in place, with no second frame-sized buffer. Pixel i
    // moves from byte 4i to 3i and is read whole before its four bytes are written there; the
    // write ends at 3i+3, short of the next pixel still to be read at 4i+4. Four bytes a pixel
    // (the fourth is overwritten by the next one) is one load and one store instead of three of
    // each; the last pixel moves its three alone.
    std::uint8_t* p = img.pixels.data();
    for (std::size_t i = 0; i + 1 < n; ++i) {
      std::uint32_t px;
      std::memcpy(&px, p + 4 * i, 4);
      std::memcpy(p + 3 * i, &px, 4);
    }
    if (n) std::memmove(p + 3 * (n - 1), p + 4 * (n - 1), 3);
    img.pixels.resize(n * 3);
    img.channels = 3;
    return img;
  }
  Bitmap out{img.width, img.height, channels, {}};
  out.pixels.resize(n * channels);
  for (std::size_t i = 0; i < n; ++i)
    for (int c = 0; c < channels; ++c)
      out.pixels[i * channels + c] = c < img.channels ? img.pixels[i * img.channels + c] : 255;
  return out;
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
  out.insert(out.end(), b, b + 4);
}

// Appends a PNG chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  put32(out, static_cast<std::uint32_t>(size));
  const std::size_t from = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  put32(out, static_cast<std::uint32_t>(crc32(0, &out[from], static_cast<uInt>(out.size() - from))));
}

// The zlib stream's checksum of the filtered rows. zlib's own sums byte after byte; here sixteen
// columns are summed side by side, which the compiler turns into vector adds. It is the same
// checksum: s2 gains, for each byte, the number of bytes from it to the end of the run (counted
// as 16 x the remaining whole blocks, less its column), and s1 the plain sum.
std::uint32_t adler32Of(std::uint32_t adler, const std::uint8_t* p, std::size_t len) {
  constexpr std::uint64_t kMod = 65521;
  std::uint64_t s1 = adler & 0xffff, s2 = adler >> 16;
  while (len >= 16) {
    // 4096 blocks keep each column's running total of totals below 2^32 (255 x 4096 x 4097 / 2).
    const std::size_t blocks = std::min<std::size_t>(len / 16, 4096);
    std::uint32_t col[16] = {}, colTotals[16] = {};
    for (std::size_t k = 0; k < blocks; ++k, p += 16)
      for (int j = 0; j < 16; ++j) {
        col[j] += p[j];
        colTotals[j] += col[j];
      }
    std::uint64_t sum = 0, totals = 0, weighted = 0;
    for (int j = 0; j < 16; ++j) {
      sum += col[j];
      totals += colTotals[j];
      weighted += static_cast<std::uint64_t>(j) * col[j];
    }
    s2 = (s2 + blocks * 16 * s1 + 16 * totals - weighted) % kMod;
    s1 = (s1 + sum) % kMod;
    len -= blocks * 16;
  }
  for (; len; --len) {
    s1 += *p++;
    s2 += s1;
  }
  return static_cast<std::uint32_t>((s2 % kMod) << 16 | (s1 % kMod));
}

// PNG's "up" filter: each byte less the one above it. Blocks of sixteen let the compiler use
// vector subtraction without a run-time check for overlap.
void filterUp(const std::uint8_t* __restrict row, const std::uint8_t* __restrict above, std::uint8_t* __restrict out,
              std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    for (std::size_t j = 0; j < 16; ++j) out[i + j] = static_cast<std::uint8_t>(row[i + j] - above[i + j]);
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
}
}  // namespace

void ScreenCapture::setReader(Reader r) { reader() = std::move(r); }
bool ScreenCapture::hasReader() { return static_cast<bool>(reader()); }

Bitmap ScreenCapture::capture(int channels) {
  Bitmap img;
  if (reader()) img = reader()();
  if (img.empty()) img = synthetic(Camera::screenWidth(), Camera::screenHeight(), channels == 4 ? 4 : 3);
  return toChannels(std::move(img), channels == 4 ? 4 : 3);
}

std::vector<std::uint8_t> ScreenCapture::encodePng(const Bitmap& img) {
  std::vector<std::uint8_t> out;
  static constexpr std::uint8_t kColourType[5] = {0, 0, 4, 2, 6};  // grey, grey+alpha, RGB, RGBA
  if (img.empty() || img.channels < 1 || img.channels > 4) return out;
  const std::size_t rowBytes = static_cast<std::size_t>(img.width) * img.channels;
  if (img.pixels.size() < rowBytes * img.height) return out;

  // The picture is filtered and compressed a band of rows at a time, straight into the file's
  // bytes: no frame-sized buffer besides the picture itself. Every row uses the "up" filter
  // (the first has nothing above it and goes unfiltered), zlib's fastest level packs them: a
  // save's screen-sized thumbnail is taken while the player waits. zlib's usual match table
  // stays: a smaller one is quicker on flat frames but much slower on busy ones.
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  out.reserve(std::max<std::size_t>(rowBytes * img.height / 8, 4096));
  static constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  out.insert(out.end(), kSignature, kSignature + 8);
  std::vector<std::uint8_t> header;
  put32(header, static_cast<std::uint32_t>(img.width));
  put32(header, static_cast<std::uint32_t>(img.height));
  for (std::uint8_t b : {std::uint8_t{8}, kColourType[img.channels], std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}})
    header.push_back(b);
  putChunk(out, "IHDR", header.data(), header.size());

  // One IDAT chunk; its length is filled in once the stream is done. The stream is raw deflate
  // framed here as zlib (header 78 01: 32 KiB window, fastest), with the checksum taken of the
  // bands as they go in.
  const std::size_t idat = out.size();
  put32(out, 0);
  out.insert(out.end(), {'I', 'D', 'A', 'T', 0x78, 0x01});
  // Each band ends in a full flush, which lets zlib forget what came before and start its
  // window over. Kept under 60 KiB, a band never fills zlib's 64 KiB window buffer, so the
  // window is never slid and the match table never renumbered: that rebuild, every 32 KiB, cost
  // more than the matching itself. The stream stays one valid zlib stream of the same rows (a
  // full flush only keeps later matches from reaching back past it) and comes out about as small.
  const std::size_t rowsPerBand = std::max<std::size_t>(1, (std::size_t{60} << 10) / (rowBytes + 1));
  std::vector<std::uint8_t> band((rowBytes + 1) * rowsPerBand);
  std::vector<std::uint8_t> packed(std::size_t{64} << 10);
  std::uint32_t adler = 1;
  bool ok = true;
  for (int y = 0; y < img.height && ok;) {
    std::uint8_t* to = band.data();
    for (std::size_t k = 0; k < rowsPerBand && y < img.height; ++k, ++y) {
      const std::uint8_t* row = &img.pixels[static_cast<std::size_t>(y) * rowBytes];
      if (y == 0) {
        *to++ = 0;
        std::memcpy(to, row, rowBytes);
      } else {
        *to++ = 2;
        filterUp(row, row - rowBytes, to, rowBytes);
      }
      to += rowBytes;
    }
    const auto bandBytes = static_cast<std::size_t>(to - band.data());
    adler = adler32Of(adler, band.data(), bandBytes);
    z.next_in = band.data();
    z.avail_in = static_cast<uInt>(bandBytes);
    const int flush = y == img.height ? Z_FINISH : Z_FULL_FLUSH;
    int rc = Z_OK;
    do {
      z.next_out = packed.data();
      z.avail_out = static_cast<uInt>(packed.size());
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) ok = false;
      out.insert(out.end(), packed.data(), packed.data() + (packed.size() - z.avail_out));
    } while (ok && (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END)));
  }
  deflateEnd(&z);
  const std::size_t length = out.size() - idat - 8 + 4;
  if (!ok || length > 0x7fffffffu) return {};
  put32(out, adler);
  for (int i = 0; i < 4; ++i) out[idat + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  put32(out, static_cast<std::uint32_t>(crc32(0, &out[idat + 4], static_cast<uInt>(length + 4))));
  putChunk(out, "IEND", nullptr, 0);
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
