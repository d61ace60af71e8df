/*
 * Checks where interface elements end up on the screen: the factor a scaler draws from the screen
 * size, the rectangles that follow from anchors, pivot, offset and scale, and the projection of
 * labels and whole canvases through a camera. Each test after the first builds a small scene in a
 * UiWorld and reads screen rectangles back. These have their origin at the bottom left with y
 * going up, and the screen is 1280 x 720 unless a test sets another. A rectangle can be read
 * without running a frame, while the draw list needs a step first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/WorldSpaceText.h"
#include "UiWorld.h"

namespace hv {
namespace {

using hvtest::expectRect;
using hvtest::UiWorld;

struct ScaleCase {
  Vec2 screen;
  ScreenMatchMode mode;
  // 0 follows the width ratio alone, 1 the height ratio alone. Expand and Shrink take the smaller
  // and the larger ratio instead.
  float match;
  float expected;
};

// At 2560 x 1080 the ratios to the reference are 1.333 and 1. An even blend of their logarithms
// gives sqrt(1.333) = 1.155, where a plain average would give 1.167. With ratios 2 and 0.5 the
// logarithms cancel to a factor of 1, where an average gives 1.25.
TEST(CanvasScaler, scale_with_screen_size_matches_width_height_or_a_logarithmic_blend) {
  const ScaleCase cases[] = {
      {{1920, 1080}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
      {{3840, 2160}, ScreenMatchMode::MatchWidthOrHeight, 0.3f, 2.0f},
      {{2560, 1080}, ScreenMatchMode::MatchWidthOrHeight, 0.0f, 2560.0f / 1920.0f},
      {{2560, 1080}, ScreenMatchMode::MatchWidthOrHeight, 1.0f, 1.0f},
      {{2560, 1080}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2560.0f / 1920.0f)},
      // Twice as wide and half as high: neutral at an even blend.
      {{3840, 540}, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1.0f},
      {{2560, 1080}, ScreenMatchMode::Expand, 0.0f, 1.0f},
      {{2560, 1080}, ScreenMatchMode::Shrink, 0.0f, 2560.0f / 1920.0f},
  };
  for (const auto& c : cases) {
    CanvasScaler s;
    s.uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    s.referenceResolution = {1920, 1080};
    s.screenMatchMode = c.mode;
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.computeScaleFactor(c.screen), c.expected, 1e-4f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
}

TEST(RectTransform, a_scaled_canvas_keeps_corner_and_stretched_elements_in_proportion_at_two_screen_sizes) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* scaler = canvas->gameObject().addComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1920, 1080};
  scaler->matchWidthOrHeight = 0.5f;

  // Pinned 20 units in from the top right corner.
  auto* corner = w.make("Corner", &canvas->transform());
  auto& crt = RectTransform::of(*corner);
  crt.anchorMin = crt.anchorMax = crt.pivot = {1, 1};
  crt.sizeDelta = {200, 100};
  crt.setAnchoredPosition({-20, -20});
  // Across the bottom with 20-unit margins, 80 high.
  auto* bar = w.make("Bar", &canvas->transform());
  auto& brt = RectTransform::of(*bar);
  brt.anchorMin = {0, 0};
  brt.anchorMax = {1, 0};
  brt.pivot = {0.5f, 0};
  // With the anchors apart in x, the width is the anchored span plus this: 1920 - 40 = 1880. In y
  // the anchors meet, so 80 is the height itself.
  brt.sizeDelta = {-40, 80};
  brt.setAnchoredPosition({0, 20});

  Camera::setScreenSize(1920, 1080);
  // The top right corner lies at (1900, 1060), and the pivot there puts the lower left at (1700,
  // 960).
  expectRect(crt.screenRect(), 1700, 960, 200, 100);
  expectRect(brt.screenRect(), 20, 20, 1880, 80);

  Camera::setScreenSize(1280, 720);
  // Both ratios are 2/3 here, so the blend is 2/3 too. The bar's margins shrink to 13.3 pixels
  // while its width still follows the screen: 1280 - 26.7 = 1253.3.
  const float s = 1280.0f / 1920.0f;
  expectRect(crt.screenRect(), 1280 - 220 * s, 720 - 120 * s, 200 * s, 100 * s);
  expectRect(brt.screenRect(), 20 * s, 20 * s, 1280 - 40 * s, 80 * s);
}

TEST(RectTransform, local_scale_scales_an_element_and_its_children_around_its_pivot) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* panel = w.rect("Panel", canvas, {200, 100}, {100, 0});
  auto* child = w.rect("Child", panel, {20, 20}, {50, 0});
  panel->transform().setLocalScale({2, 2, 1});
  // The panel's pivot sits at screen (740, 360); everything below it doubles from there.
  expectRect(RectTransform::of(*panel).screenRect(), 740 - 200, 360 - 100, 400, 200);
  // The child's offset of 50 doubles along with its size, so its centre is at 740 + 100 = 840.
  expectRect(RectTransform::of(*child).screenRect(), 740 + 100 - 20, 360 - 20, 40, 40);
  EXPECT_NEAR(RectTransform::of(*child).screenToLocal({840, 360}).x, 0.0f, 1e-4f);
}

TEST(RectTransform, an_element_put_at_a_screen_point_has_its_pivot_there_whatever_its_anchors_and_scale) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  canvas->gameObject().addComponent<CanvasScaler>()->scaleFactor = 1.5f;
  auto* panel = w.rect("Panel", canvas, {300, 300}, {-100, 50});
  panel->transform().setLocalScale({2, 2, 1});
  auto* prompt = w.make("Prompt", &panel->transform());
  auto& rt = RectTransform::of(*prompt);
  rt.anchorMin = {0.2f, 0};
  // The anchors are apart on both axes, so the offset that reaches a screen point depends on the
  // panel's size as well as on the total scale of 1.5 * 2 = 3.
  rt.anchorMax = {1, 0.3f};
  rt.pivot = {0.25f, 0.75f};
  rt.setScreenPosition({900, 123});
  Vec2 p = rt.screenPosition();
  EXPECT_NEAR(p.x, 900, 1e-3f);
  EXPECT_NEAR(p.y, 123, 1e-3f);
  UiRect r = rt.screenRect();
  // The rectangle is a second witness: its pivot point, a quarter across and three quarters up,
  // must fall on the same pixel.
  EXPECT_NEAR(r.x + r.w * 0.25f, 900, 1e-3f);
  EXPECT_NEAR(r.y + r.h * 0.75f, 123, 1e-3f);
}

TEST(RectTransform, objects_without_a_rect_pass_their_parents_rectangle_through_and_nothing_outside_a_canvas_has_one) {
  UiWorld w;
  auto* canvas = w.canvas("Canvas");
  auto* holder = w.make("Holder", &canvas->transform());
  // Measured from the middle of the canvas, this puts the centre at screen (5, 5), so the 10 x 10
  // square touches the bottom left corner.
  auto* inner = w.rect("Inner", holder, {10, 10}, {-640 + 5, -360 + 5});
  expectRect(RectTransform::of(*inner).screenRect(), 0, 0, 10, 10);

  auto* loose = w.make("Loose");
  auto& lrt = RectTransform::of(*loose);
  expectRect(lrt.screenRect(), 0, 0, 0, 0);
  EXPECT_EQ(lrt.canvas(), nullptr);
}

TEST(WorldSpaceText, stands_where_the_main_camera_sees_its_point_and_vanishes_behind_it) {
  UiWorld w;
  auto* cam = w.make("Main Camera")->addComponent<Camera>();
  cam->gameObject().setTag("MainCamera");
  auto* canvas = w.canvas("Canvas");
  auto* npc = w.make("NPC");
  npc->transform().setPosition({0, 0, 10});
  auto* labelObj = w.rect("Speech", canvas, {100, 30});
  auto* label = labelObj->addComponent<WorldSpaceText>();
  label->setText("Hello");
  label->target = npc->ref();
  label->worldOffset = {0, 0, 0};

  // The point is straight ahead of the camera and so projects to the middle of the screen, with
  // the label centred on it.
  expectRect(label->screenRect(), 640 - 50, 360 - 15, 100, 30, 0.05f);
  w.step();
  ASSERT_EQ(w.ui().drawList().cmds.size(), 1u);
  EXPECT_EQ(w.ui().drawList().cmds[0].text, "Hello");

  npc->transform().setPosition({3, 0, 10});
  Vec3 expected = cam->worldToScreenPoint({3, 0, 10});
  EXPECT_NEAR(label->screenRect().x + 50, expected.x, 0.05f);

  // Behind the camera the label must leave no draw command at all, not one at a mirrored place.
  npc->transform().setPosition({0, 0, -5});
  w.step();
  EXPECT_TRUE(w.ui().drawList().cmds.empty());
}

TEST(Canvas, a_world_space_canvas_projects_its_elements_through_the_main_camera) {
  UiWorld w;
  w.make("Main Camera")->addComponent<Camera>();
  auto* canvas = w.canvas("Board");
  canvas->renderMode = CanvasRenderMode::WorldSpace;
  // On a world space canvas the size is in world units, so the picture that fills it is 4 by 2.
  RectTransform::of(canvas->gameObject()).sizeDelta = {4, 2};
  canvas->transform().setPosition({0, 0, 10});
  auto* img = w.fill("Picture", canvas)->addComponent<Image>();
  UiRect r = img->screenRect();
  // Centred, wider than high, shrinking as the board moves away.
  EXPECT_NEAR(r.x + r.w * 0.5f, 640, 0.1f);
  EXPECT_NEAR(r.y + r.h * 0.5f, 360, 0.1f);
  EXPECT_NEAR(r.w / r.h, 2.0f, 0.01f);
  canvas->transform().setPosition({0, 0, 20});
  // Twice the distance halves the projected width; behind the camera the width is zero.
  EXPECT_NEAR(img->screenRect().w, r.w * 0.5f, 0.1f);
  canvas->transform().setPosition({0, 0, -10});
  EXPECT_EQ(img->screenRect().w, 0.0f);
}

}  // namespace
}  // namespace hv
