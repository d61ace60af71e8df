#include <gtest/gtest.h>

#include "platform/sdl/UiDraw.h"

namespace {

// A command's rotation turns its picture clockwise on screen: the interface's counter-clockwise
// angles arrive negated, so an element turned -90 (its top toward the right) draws that way.
TEST(UiDraw, a_rotated_picture_turns_clockwise_on_the_y_down_screen) {
  const hv::UiRect r{100, 100, 20, 40};  // centre (110, 120)
  struct Case {
    float deg;
    hv::Vec2 top;  // where the middle of the top edge lands
  };
  const Case cases[] = {{0, {110, 100}}, {90, {130, 120}}, {-90, {90, 120}}, {180, {110, 140}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deg);
    hv::Vec2 p = hv::turnedAboutCentre(r, c.deg, 0, -20);
    EXPECT_NEAR(p.x, c.top.x, 1e-4f);
    EXPECT_NEAR(p.y, c.top.y, 1e-4f);
  }
}

}  // namespace
