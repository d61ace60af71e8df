/*
 * Checks resampling of 16-bit samples to change pitch, and the rules that bound and group pitch
 * values. Synthetic tones go through resampleForPitch, and the output is judged by frame count, by
 * a frequency estimated from sign changes, or sample by sample. The later tests cover how unusable
 * or extreme pitches are replaced, and how pitches are rounded to steps of about one percent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/audio/PitchResample.h"
#include "platform/core/Math.h"

using namespace hv;

namespace {

constexpr int kRate = 44100;

// The default amplitude stays well inside the 16-bit range, so the rounded values fit the cast.
std::vector<std::int16_t> sine(double hz, std::size_t frames, double amplitude = 12000.0) {
  std::vector<std::int16_t> s(frames);
  for (std::size_t i = 0; i < frames; ++i) s[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kRate)));
  return s;
}

// Tone of a mono signal from its sign changes: two a cycle.
double toneHz(const std::vector<std::int16_t>& s, std::size_t stride = 1, std::size_t first = 0) {
  int crossings = 0;
  // For interleaved input stride is the channel count and first picks the channel; the defaults
  // read mono.
  std::size_t frames = s.size() / stride;
  for (std::size_t i = 1; i < frames; ++i) {
    // Zero counts as positive, so a sample landing exactly on zero does not add a crossing of its
    // own.
    bool was = s[(i - 1) * stride + first] >= 0, is = s[i * stride + first] >= 0;
    if (was != is) crossings++;
  }
  // One second of 440 Hz gives about 880 crossings, and half of that per second is the tone.
  return crossings / 2.0 / (static_cast<double>(frames) / kRate);
}

TEST(PitchResample, the_result_has_the_clips_frames_divided_by_pitch) {
  struct Case {
    std::size_t frames;
    int channels;
    float pitch;
  };
  // The short clips test the rounding: 7 frames at 1.3 give 5.38, so 5, and 3 stereo frames at 0.7
  // give 4.29, so 4 frames or 8 samples.
  const Case cases[] = {{44100, 1, 1.0f}, {44100, 1, 2.0f}, {44100, 1, 0.5f}, {44100, 2, 1.5f}, {1000, 2, 3.0f},
                        {1000, 1, 0.1f},  {7, 1, 1.3f},     {3, 2, 0.7f},     {1, 1, 2.0f},     {12345, 2, 1.01f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames x" << c.channels << " at pitch " << c.pitch);
    std::vector<std::int16_t> in(c.frames * static_cast<std::size_t>(c.channels), 100);
    auto out = resampleForPitch(in.data(), c.frames, c.channels, c.pitch);
    // A clip with any frames must never shrink to nothing, hence the minimum of one. Empty input,
    // checked after the loop, does stay empty.
    auto want = std::max<long long>(1, std::llround(static_cast<double>(c.frames) / c.pitch));
    EXPECT_EQ(out.size(), static_cast<std::size_t>(want) * static_cast<std::size_t>(c.channels));
  }
  EXPECT_TRUE(resampleForPitch(nullptr, 0, 1, 2.0f).empty());
}

TEST(PitchResample, a_tone_rises_and_falls_with_pitch) {
  auto in = sine(440.0, kRate);
  // Checks the measuring itself on the untouched tone before it is used to judge the resampler.
  ASSERT_NEAR(toneHz(in), 440.0, 2.0);
  for (float pitch : {0.25f, 0.5f, 0.8f, 1.25f, 2.0f, 3.0f}) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitch);
    auto out = resampleForPitch(in.data(), in.size(), 1, pitch);
    EXPECT_NEAR(toneHz(out), 440.0 * pitch, 440.0 * pitch * 0.01);
  }
}

TEST(PitchResample, pitch_one_gives_the_samples_back_unchanged) {
  auto in = sine(1234.0, 5000);
  // The two ends of the 16-bit range would show any scaling or clamping on the way through.
  in[17] = -32768;
  in[18] = 32767;
  EXPECT_EQ(resampleForPitch(in.data(), in.size(), 1, 1.0f), in);
}

TEST(PitchResample, interpolates_between_frames_without_overshoot) {
  const std::int16_t in[] = {0, 1000, -1000, 32767, -32768};
  // At pitch 0.5 output frame i reads input position i / 2. Frame 1 lies midway between 0 and
  // 1000, giving 500; frame 3 lies midway between 1000 and -1000, giving 0; frame 9 reads 4.5,
  // past the last input.
  auto out = resampleForPitch(in, 5, 1, 0.5f);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 500);
  EXPECT_EQ(out[2], 1000);
  EXPECT_EQ(out[3], 0);
  for (auto v : out) EXPECT_TRUE(v >= -32768 && v <= 32767);
  EXPECT_EQ(out[6], 32767);
  EXPECT_EQ(out[8], -32768);
  EXPECT_EQ(out[9], -32768);  // past the last frame it holds it
}

TEST(PitchResample, stereo_channels_are_resampled_apart) {
  // A tone on the left and a slow ramp on the right: any mixing of the two would show.
  const std::size_t frames = 20000;
  auto left = sine(500.0, frames);
  std::vector<std::int16_t> right(frames), both(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    // Runs from -10000 to 9999, so it fits in 16 bits.
    right[i] = static_cast<std::int16_t>(static_cast<int>(i) - 10000);
    both[i * 2] = left[i];
    both[i * 2 + 1] = right[i];
  }
  for (float pitch : {0.6f, 1.7f}) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitch);
    auto out = resampleForPitch(both.data(), frames, 2, pitch);
    // Each channel resampled alone is the reference, and the stereo result has to match it
    // exactly.
    auto l = resampleForPitch(left.data(), frames, 1, pitch);
    auto r = resampleForPitch(right.data(), frames, 1, pitch);
    ASSERT_EQ(out.size(), l.size() * 2);
    for (std::size_t i = 0; i < l.size(); ++i) {
      ASSERT_EQ(out[i * 2], l[i]) << "left, frame " << i;
      ASSERT_EQ(out[i * 2 + 1], r[i]) << "right, frame " << i;
    }
    EXPECT_NEAR(toneHz(out, 2, 0), 500.0 * pitch, 500.0 * pitch * 0.01);
  }
}

TEST(PitchResample, unusable_pitches_play_at_one_and_extreme_ones_are_bounded) {
  auto in = sine(300.0, 4410);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // NaN, both zeros, negatives and infinities have no meaningful speed, so they count as pitch 1
  // and give the input back.
  for (float bad : {nan, 0.0f, -0.0f, -2.0f, inf, -inf}) {
    SCOPED_TRACE(testing::Message() << "pitch " << bad);
    EXPECT_TRUE(pitchIsUnusable(bad));
    EXPECT_EQ(playablePitch(bad), 1.0f);
    EXPECT_EQ(resampleForPitch(in.data(), in.size(), 1, bad), in);
  }
  struct Case {
    float asked, played;
  };
  // Positive finite pitches are usable however extreme. They are clamped to the nearest bound, so
  // even 1e-30 becomes the minimum, not 1.
  for (Case c : {Case{10.0f, kMaxPlayPitch}, Case{3.5f, kMaxPlayPitch}, Case{0.01f, kMinPlayPitch}, Case{1e-30f, kMinPlayPitch}, Case{0.7f, 0.7f}}) {
    SCOPED_TRACE(testing::Message() << "pitch " << c.asked);
    EXPECT_FALSE(pitchIsUnusable(c.asked));
    EXPECT_EQ(playablePitch(c.asked), c.played);
    EXPECT_EQ(resampleForPitch(in.data(), in.size(), 1, c.asked), resampleForPitch(in.data(), in.size(), 1, c.played));
  }
}

TEST(PitchResample, pitch_steps_are_about_one_percent_and_one_is_exact) {
  // Step 0 is centred on pitch 1: 0.4 percent either way rounds to it, while 2 percent does not.
  EXPECT_EQ(pitchStep(1.0f), 0);
  EXPECT_EQ(pitchStep(1.004f), 0);
  EXPECT_EQ(pitchStep(0.996f), 0);
  EXPECT_EQ(pitchOfStep(0), 1.0f);
  EXPECT_NE(pitchStep(1.02f), 0);
  EXPECT_NE(pitchStep(0.98f), 0);
  EXPECT_EQ(pitchStep(std::numeric_limits<float>::quiet_NaN()), 0);
  int last = pitchStep(kMinPlayPitch);
  // The pitch grows by 0.3 percent a turn, finer than a step, so the step number may stay or rise
  // by one but never skip.
  for (float p = kMinPlayPitch; p <= kMaxPlayPitch; p *= 1.003f) {
    SCOPED_TRACE(testing::Message() << "pitch " << p);
    int step = pitchStep(p);
    EXPECT_GE(step, last);  // never out of order
    EXPECT_LE(step - last, 1);
    // Rounding to the nearest step costs at most half a step, about 0.5 percent, plus a little
    // slack.
    EXPECT_NEAR(pitchOfStep(step), p, p * 0.0051);
    last = step;
  }
}

}  // namespace
