/*
 * Checks two math helpers whose results must be right at the edges: a yaw turn limited to a step,
 * and the remainder that wraps a looping time. The turn runs through a table of start poses and is
 * judged by its heading and by how upright it ends. The remainder is held against std::fmod, first
 * on hand-picked inputs, then on a seeded sweep of lengths and loop counts.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/core/Math.h"

namespace hv {
namespace {

// Measures degrees from +Z toward +X, so facing +X gives 90 and facing -X gives -90. atan2 keeps
// the answer between -180 and 180.
float heading(const Quat& q) {
  const Vec3 f = q * Vec3::forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

TEST(Math, a_yaw_turn_moves_the_heading_by_at_most_the_step_and_stays_upright) {
  struct Case {
    const char* what;
    Quat from;
    Vec3 direction;
    float step;
    float heading;  // afterwards, in degrees
  };
  // A target exactly behind has no shorter side; both such cases pin the turn to a growing
  // heading, 90 to 100 and 0 to 10. A zero direction keeps the heading.
  const Case cases[] = {
      {"a step toward the right", Quat::identity(), {1, 0, 0}, 10, 10},
      {"a step toward the left", Quat::identity(), {-1, 0, 0}, 10, -10},
      {"the last step lands on the target", Quat::euler(0, 85, 0), {1, 0, 0}, 10, 90},
      {"the short way round through north", Quat::euler(0, 350, 0), {0.17f, 0, 1}, 5, -5},
      {"something high above turns as fast as something level", Quat::identity(), {1, 20, 0}, 10, 10},
      {"straight behind along the x axis", Quat::euler(0, 90, 0), {-1, 0, 0}, 10, 100},
      {"straight behind along the z axis", Quat::identity(), {0, 0, -1}, 10, 10},
      {"a tilted body is stood up at its heading", Quat::euler(30, 40, 10), {0, 0, 0}, 10, 40},
      {"a body looking straight up faces the target at once", Quat::euler(-90, 0, 0), {1, 0, 0}, 10, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quat q = Quat::yawTowards(c.from, c.direction, c.step);
    // Compared as an angle difference, because one heading has many numbers: 350 plus a step of 5
    // is 355, which heading() reports as -5.
    EXPECT_NEAR(deltaAngle(heading(q), c.heading), 0.0f, 1e-3f);
    EXPECT_NEAR((q * Vec3::up()).y, 1.0f, 1e-5f);
  }
}

// A looping clip's time comes out of loopRemainder; anything but fmod's very bits would move a
// pose, so each case (and a sweep around whole numbers of loops, where the count can round up)
// is held to the bits, sign of zero and NaN included.
TEST(Math, the_loop_remainder_gives_the_same_bits_as_fmod) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const float fnan = std::numeric_limits<float>::quiet_NaN(), finf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    double t;
    float length;
  };
  const Case cases[] = {
      {"the start", 0.0, 2.0f},
      {"a negative zero", -0.0, 2.0f},
      {"inside the first loop", 1.999, 2.0f},
      {"on the end of the first loop", 2.0, 2.0f},
      {"inside the second loop", 3.25, 2.0f},
      {"a length that is no short binary fraction", 10.0, 0.1f},
      {"a day of loops", 86400.123456789, 1.3f},
      {"more loops than the count may hold", 1e12, 0.7f},
      {"a time below 0", -1.5, 2.0f},
      {"a time below 0 past a loop", -3.5, 2.0f},
      {"a time that is not a number", nan, 2.0f},
      {"an endless time", inf, 2.0f},
      {"a length of 0", 1.0, 0.0f},
      {"a negative length", 3.0, -2.0f},
      {"a length that is not a number", 1.0, fnan},
      {"an endless length", 5.0, finf},
      {"a tiny length", 1.0, 1e-30f},
  };
  // Plain == would let -0.0 pass for 0.0, so the bits are compared; two NaNs count as equal
  // whatever their payload.
  auto same = [](double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b) || (a != a && b != b); };
  for (const Case& c : cases) {
    const double want = std::fmod(c.t, static_cast<double>(c.length));
    EXPECT_TRUE(same(loopRemainder(c.t, c.length), want)) << c.what << ": " << loopRemainder(c.t, c.length) << " against " << want;
  }
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<float> lengths(0.01f, 30.0f);
  std::uniform_int_distribution<int> loops(0, 1 << 20);
  int wrong = 0;
  for (int i = 0; i < 200000 && wrong < 5; ++i) {
    const float len = lengths(gen);
    // A count of at most 2^20 times a float fits a double exactly, so whole is a true multiple and
    // its two neighbours fall just either side of the wrap.
    const double whole = static_cast<double>(loops(gen)) * len;
    for (double t : {whole, std::nextafter(whole, 0.0), std::nextafter(whole, inf), whole + len * 0.5}) {
      if (!same(loopRemainder(t, len), std::fmod(t, static_cast<double>(len)))) {
        ++wrong;
        ADD_FAILURE() << "t " << t << " length " << len;
      }
    }
  }
}

}  // namespace
}  // namespace hv
