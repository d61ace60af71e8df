/*
 * Builds clips from a plain length, from samples made in code or from WAV bytes. Each factory goes
 * through the constructor, which replaces unusable numbers, and then fills in the private fields.
 * fromWav first walks the chunks to note the format and where the data lies, then checks what it
 * found, and only then converts to 16-bit, so a rejected file returns before a clip exists.
 */
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace hv {
namespace {

// Reads little-endian whatever the host's byte order or alignment. The top byte is widened to
// unsigned before its shift, as 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

}  // namespace

// The finite test comes first because std::max alone would let infinity through. Frequency and
// channels end up positive, which fromSamples relies on when it divides by them.
AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : name_(std::move(name)),
      length_(std::isfinite(lengthSeconds) ? std::max(0.0f, lengthSeconds) : 0.0f),
      frequency_(frequency > 0 ? frequency : 44100),
      channels_(channels > 0 ? channels : 1) {}

std::shared_ptr<AudioClip> AudioClip::makeTone(std::string name, float seconds, float hz) {
  auto c = std::make_shared<AudioClip>(std::move(name), seconds);
  c->toneHz_ = hz > 0 && std::isfinite(hz) ? hz : 440.0f;
  return c;
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<std::int16_t> samples, int frequency, int channels) {
  // The probe is made only to obtain the constructor's corrected frequency and channel count. It
  // copies the name, since the real clip below still has to move it.
  auto probe = std::make_shared<AudioClip>(name, 0.0f, frequency, channels);
  const std::size_t ch = static_cast<std::size_t>(probe->channels_);
  // Drops a trailing partial frame: 7 samples in 2 channels become 6, which is 3 frames.
  samples.resize(samples.size() - samples.size() % ch);
  auto clip = std::make_shared<AudioClip>(std::move(name),
                                          static_cast<float>(static_cast<double>(samples.size() / ch) / probe->frequency_),
                                          probe->frequency_, probe->channels_);
  clip->samples_ = std::move(samples);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string name, const std::vector<std::uint8_t>& bytes, std::string* error) {
  const std::uint8_t* b = bytes.data();
  std::size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    fail(error, "not a RIFF/WAVE file");
    return nullptr;
  }
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  for (std::size_t at = 12; at + 8 <= n;) {
    std::uint32_t size = u32(b + at + 4);
    std::size_t body = at + 8;
    // A chunk may declare more than the buffer holds. Reads go by this clamped size, while the
    // step to the next chunk uses the declared one and so ends the loop.
    std::size_t avail = std::min<std::size_t>(size, n - body);
    if (std::memcmp(b + at, "fmt ", 4) == 0 && avail >= 16) {
      format = u16(b + body);
      channels = u16(b + body + 2);
      rate = u32(b + body + 4);
      bits = u16(b + body + 14);
      if (format == 0xFFFE && avail >= 26) format = u16(b + body + 24);  // extensible: the sub-format
    } else if (std::memcmp(b + at, "data", 4) == 0) {
      data = b + body;
      dataSize = avail;  // a cut-off file keeps what it has
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6 bytes.
    at = body + size + (size & 1);
    if (at < body) break;  // size overflowed
  }
  if (!data || format == 0) {
    fail(error, "missing fmt or data chunk");
    return nullptr;
  }
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == 3 && bits == 32;
  if (!pcm && !flt) {
    fail(error, "unsupported sample format (PCM 8/16/24/32-bit or 32-bit float only)");
    return nullptr;
  }
  if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000) {
    fail(error, "implausible channel count or sample rate");
    return nullptr;
  }
  std::size_t bytesPerSample = static_cast<std::size_t>(bits / 8);
  // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes are
  // ignored.
  std::size_t frames = dataSize / (bytesPerSample * static_cast<std::size_t>(channels));
  auto clip = std::make_shared<AudioClip>(std::move(name), static_cast<float>(static_cast<double>(frames) / rate),
                                          static_cast<int>(rate), channels);
  clip->samples_.resize(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < clip->samples_.size(); ++i) {
    const std::uint8_t* s = data + i * bytesPerSample;
    std::int32_t v = 0;
    if (flt) {
      float f;
      std::memcpy(&f, s, 4);
      // Infinities and NaN become silence, because converting a NaN to an integer is undefined.
      v = std::isfinite(f) ? static_cast<std::int32_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f) : 0;
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
      v = (static_cast<int>(s[0]) - 128) << 8;
    } else if (bits == 16) {
      v = static_cast<std::int16_t>(u16(s));
    } else if (bits == 24) {
      // The three bytes fill the top of a 32-bit word so that the sign bit lands in place; the
      // shift then keeps the upper 16 bits.
      v = static_cast<std::int32_t>((s[0] << 8) | (s[1] << 16) | (static_cast<std::uint32_t>(s[2]) << 24)) >> 16;
    } else {
      v = static_cast<std::int32_t>(u32(s)) >> 16;
    }
    clip->samples_[i] = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
  }
  return clip;
}

}  // namespace hv
