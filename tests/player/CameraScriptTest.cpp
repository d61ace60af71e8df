/*
 * Checks how dragging a finger on the look pad turns into movement of the camera orbit. A press
 * starts the drag for one pointer, each step then adds that pointer's delta to the orbit's axes,
 * and releasing the same pointer ends it. The fixture supplies a recording orbit, an inversion
 * answered through the pause menu service, and a delta hook that one test removes to read real
 * touches. Sensitivity scales the vertical movement and sets both axis speeds, so values at and
 * beyond its limits are tried too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "player/CameraScript.h"
#include "player/PlayerMovement.h"
#include "support/RecordingServices.h"
#include "tests/player/PlayerWorld.h"

using namespace hv;

namespace {

struct PadWorld : ::testing::Test {
  hvtest::TestWorld w{"look-pad"};
  std::shared_ptr<hvtest::RecordingOrbit> orbit = std::make_shared<hvtest::RecordingOrbit>();
  CameraScript* pad = nullptr;
  Vec2 delta;
  // The settings' inversion, as the pause menu answers it.
  struct Inversion : PauseMenuPort {
    bool x = false, y = false;
    bool invertX() override { return x; }
    bool invertY() override { return y; }
  };
  // Members are initialised in the order they are declared, so this has to stay below the world it
  // registers with and above the two references bound to its fields.
  std::shared_ptr<Inversion> inversion = hvtest::record<Inversion>(GameServices::of(w.engine).pauseMenu);
  bool& invertX = inversion->x;
  bool& invertY = inversion->y;

  void SetUp() override {
    pad = w.make("LookPad")->addComponent<CameraScript>();
    pad->cam = orbit;
    // The hook ignores the pointer id and returns whatever the test last put in delta; it captures
    // the fixture, which outlives the steps.
    pad->pointerDelta = [this](int) { return delta; };
    orbit->x = 0;
    orbit->y = 0.5f;
  }
  void press(int id) {
    PointerEventData e;
    e.pointerId = id;
    pad->onPointerDown(e);
  }
  void release(int id) {
    PointerEventData e;
    e.pointerId = id;
    pad->onPointerUp(e);
  }
};

TEST_F(PadWorld, a_drag_adds_the_horizontal_delta_and_the_vertical_delta_over_the_sensitivity_gap) {
  pad->SetSensitivity(50);
  delta = {10, 4};
  w.step();
  EXPECT_EQ(orbit->x, 0.0f);  // not dragging yet
  press(3);
  struct Case {
    bool ix, iy;
    float dx, dy;
  };
  // At sensitivity 50 the horizontal 10 goes in undivided while the vertical 4 is divided by 50
  // and subtracted, giving -0.08. Each inversion flips the sign of its own axis only.
  const Case cases[] = {{false, false, 10, -4.0f / 50}, {true, false, -10, -4.0f / 50}, {false, true, 10, 4.0f / 50},
                        {true, true, -10, 4.0f / 50}};
  for (const Case& c : cases) {
    invertX = c.ix;
    invertY = c.iy;
    // The orbit accumulates over the cases, so each one is measured from where the last left it.
    const float x0 = orbit->x, y0 = orbit->y;
    w.step();
    EXPECT_NEAR(orbit->x - x0, c.dx, 1e-5f);
    EXPECT_NEAR(orbit->y - y0, c.dy, 1e-6f);
  }
  release(4);  // another finger lifting does not end this drag
  EXPECT_TRUE(pad->dragging());
  release(3);
  const float x0 = orbit->x;
  w.step();
  EXPECT_EQ(orbit->x, x0);
}

TEST_F(PadWorld, sensitivity_sets_both_axis_speeds) {
  pad->SetSensitivity(5.5f);
  // The speeds for 5.5 are expected from 5.0: 4.0 and 0.025. Taken from 5.5 they would be 4.4 and
  // 0.0275, outside the tolerances.
  EXPECT_NEAR(orbit->maxX, 5.0f * 0.8f, 1e-5f);
  EXPECT_NEAR(orbit->maxY, 5.0f * 0.005f, 1e-6f);
}

TEST_F(PadWorld, a_stored_sensitivity_out_of_range_never_divides_by_zero_or_flips_an_axis) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  press(0);
  delta = {0, 1};
  // The list covers both sides of the range, zero, and the values that ordinary comparisons handle
  // badly: NaN compares false with everything.
  for (float stored : {100.0f, 150.0f, 0.2f, -30.0f, 0.0f, nan, inf, -inf}) {
    pad->SetSensitivity(stored);
    EXPECT_GT(orbit->maxX, 0.0f) << stored;
    EXPECT_GT(orbit->maxY, 0.0f) << stored;
    const float y0 = orbit->y;
    w.step();
    const float dy = orbit->y - y0;
    EXPECT_TRUE(std::isfinite(dy)) << stored;
    EXPECT_LT(dy, 0.0f) << stored;  // an upward drag still lowers the axis value
    EXPECT_GE(pad->Sensitivity(), CameraScript::kMinSensitivity);
    EXPECT_LE(pad->Sensitivity(), CameraScript::kMaxSensitivity);
    orbit->y = 0.5f;
  }
  // The stored value itself is left as the settings gave it.
  pad->SetSensitivity(150);
  EXPECT_EQ(pad->storedSensitivity(), 150.0f);
  EXPECT_EQ(pad->Sensitivity(), 99.0f);
}

TEST_F(PadWorld, the_pad_holds_its_own_enabled_copy_while_enabled) {
  auto* input = w.engine.system<InputSystem>();
  // The count is taken with the pad already enabled, so its own copy is included and disabling
  // must lower it by exactly one.
  const int before = input->enabledAssetCount();
  pad->setEnabled(false);
  EXPECT_EQ(input->enabledAssetCount(), before - 1);
  pad->setEnabled(true);
  EXPECT_EQ(input->enabledAssetCount(), before);
}

TEST_F(PadWorld, without_a_test_hook_the_drag_reads_the_fingers_delta) {
  pad->pointerDelta = nullptr;
  pad->SetSensitivity(50);
  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  dev.setTouch(7, {100, 100}, TouchPhase::Began);
  // This step puts the touch's start in an earlier frame than its move, so the move from 100 to
  // 112 is read as a delta of 12.
  w.step();
  press(7);
  dev.setTouch(7, {112, 100}, TouchPhase::Moved);
  w.step();
  EXPECT_NEAR(orbit->x, 12.0f, 1e-4f);
}

}  // namespace
