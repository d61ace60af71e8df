#include "platform/audio/PitchResample.h"

#include <algorithm>
#include <cmath>

namespace hv {
namespace {

// Seventy steps an octave (each about 1%), so halving and doubling land on steps exactly.
constexpr double kStepsPerOctave = 70.0;

}  // namespace

bool pitchIsUnusable(float pitch) { return !std::isfinite(pitch) || pitch <= 0.0f; }

float playablePitch(float pitch) {
  if (pitchIsUnusable(pitch)) return 1.0f;
  return std::clamp(pitch, kMinPlayPitch, kMaxPlayPitch);
}

int pitchStep(float pitch) { return static_cast<int>(std::lround(std::log2(static_cast<double>(playablePitch(pitch))) * kStepsPerOctave)); }

float pitchOfStep(int step) { return static_cast<float>(std::exp2(step / kStepsPerOctave)); }

std::vector<std::int16_t> resampleForPitch(const std::int16_t* in, std::size_t frames, int channels, float pitch) {
  if (!in || frames == 0 || channels < 1) return {};
  const double p = playablePitch(pitch);
  const auto ch = static_cast<std::size_t>(channels);
  const auto outFrames = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(static_cast<double>(frames) / p)));
  std::vector<std::int16_t> out(outFrames * ch);
  if (p == 1.0) {
    std::copy(in, in + frames * ch, out.begin());
    return out;
  }
  const std::size_t last = frames - 1;
  for (std::size_t j = 0; j < outFrames; ++j) {
    // Positions come from the frame number, not a running sum, so long clips do not drift.
    double x = static_cast<double>(j) * p;
    auto i = std::min(static_cast<std::size_t>(x), last);
    double f = std::min(1.0, x - static_cast<double>(i));
    std::size_t k = std::min(i + 1, last);
    for (std::size_t c = 0; c < ch; ++c) {
      double a = in[i * ch + c], b = in[k * ch + c];
      out[j * ch + c] = static_cast<std::int16_t>(std::lround(a + (b - a) * f));
    }
  }
  return out;
}

}  // namespace hv
