#pragma once
// Playing a sound faster or slower by reading its samples at another rate: at pitch p a clip of
// n frames becomes round(n / p) frames and every tone in it rises by p. Linear interpolation
// between neighbouring frames; channels stay apart. Pure, so it is tested without a device.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hv {

constexpr float kMinPlayPitch = 0.1f;
constexpr float kMaxPlayPitch = 3.0f;

// A pitch that can be played: NaN, infinite or at most 0 becomes 1, the rest is held to
// kMinPlayPitch..kMaxPlayPitch.
float playablePitch(float pitch);
// True when playablePitch would have to replace the value rather than only bound it.
bool pitchIsUnusable(float pitch);

// Interleaved 16-bit frames read at `pitch` (made playable first). Empty for no frames.
std::vector<std::int16_t> resampleForPitch(const std::int16_t* in, std::size_t frames, int channels, float pitch);

// Pitches grouped in steps of about 1%, seventy to the octave (steps are ratios, so low pitches
// are as fine as high ones); step 0 is exactly pitch 1, steps 70 and -70 exactly 2 and 0.5.
// Sounds are prepared once per step.
int pitchStep(float pitch);
float pitchOfStep(int step);

}  // namespace hv
