// How the window measures a frame: the counter's ticks since the last frame, with the first
// frame (nothing to measure from) counted as one 60th and a long frame passed on whole for the
// engine to cut to its longest step.
#include <gtest/gtest.h>

#include "platform/sdl/SdlBackend.h"

using hv::SdlBackend;

TEST(SdlFrameTime, a_frame_counts_the_ticks_it_took_however_long_and_the_first_one_counts_a_sixtieth) {
  constexpr std::uint64_t kHz = 1'000'000;
  struct Case {
    std::uint64_t ticks;
    bool first;
    double seconds;
  };
  for (const Case& c : {Case{16'667, false, 0.016667}, Case{100'000, false, 0.1}, Case{300'000, false, 0.3},
                        Case{2'000'000, false, 2.0}, Case{2'000'000, true, 1.0 / 60.0}, Case{0, false, 1.0 / 60.0}}) {
    EXPECT_NEAR(SdlBackend::frameSeconds(c.ticks, kHz, c.first), c.seconds, 1e-6) << c.ticks << (c.first ? " first" : "");
  }
  EXPECT_NEAR(SdlBackend::frameSeconds(5, 0, false), 1.0 / 60.0, 1e-9) << "a counter without a frequency";
}
