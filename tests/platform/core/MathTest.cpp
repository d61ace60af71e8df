#include <gtest/gtest.h>

#include "platform/core/Math.h"

namespace hv {
namespace {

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
    EXPECT_NEAR(deltaAngle(heading(q), c.heading), 0.0f, 1e-3f);
    EXPECT_NEAR((q * Vec3::up()).y, 1.0f, 1e-5f);
  }
}

}  // namespace
}  // namespace hv
