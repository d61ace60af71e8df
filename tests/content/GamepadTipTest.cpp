// The school with nothing but a gamepad: a tip stops the day, and the pad alone finds the
// window's button and carries on.
#include <gtest/gtest.h>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "platform/core/Backend.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiEventSystem.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/TipScript.h"

namespace {

// An ASSERT that fails in SetUp keeps the test body from running, so the body can use dev and
// events without checking for a school day that never started.
struct SchoolOnAGamepad : ::testing::Test {
  hvtest::TestWorld w{"gamepad-tip"};
  hvtest::LogCounter errors{hv::LogLevel::Error};
  hv::InputDevices* dev = nullptr;
  hv::UiEventSystem* events = nullptr;

  void SetUp() override {
    GameScript* hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    // Both pointers are fetched after the day has started and are borrowed from the engine inside
    // w, so they must not be used beyond this fixture.
    dev = &w.engine.system<hv::InputSystem>()->devices();
    events = w.engine.system<hv::UiEventSystem>();
    dev->setGamepadConnected(0, true);
  }

  // Holds the button for one step and leaves it released for another, so that two calls in a row
  // are two separate presses and not one long hold.
  void press(hv::GamepadButton b) {
    dev->setGamepadButton(0, b, true);
    w.step();
    dev->setGamepadButton(0, b, false);
    w.step();
  }
};

}  // namespace

TEST_F(SchoolOnAGamepad, a_hint_tip_is_closed_with_the_dpad_and_a_and_the_day_runs_on) {
  TipScript* tip = w.engine.findObjectOfType<TipScript>(true);
  ASSERT_NE(tip, nullptr);
  hv::Button* button = tip->tipButton.get();
  ASSERT_NE(button, nullptr);
  w.step(30);

  // Playing, the pad is the game's: with no window up nothing on screen takes its presses.
  press(hv::GamepadButton::DpadDown);
  press(hv::GamepadButton::South);
  EXPECT_EQ(events->selectedGameObject(), nullptr);

  tip->OpenTipWindow("Lessons begin at half past eight.", TipScript::ButtonTask::HideTip);
  w.step();
  // The window stops game time, so the presses below must be handled while the time scale is zero.
  ASSERT_EQ(w.engine.timeScale(), 0.0f);
  press(hv::GamepadButton::DpadDown);
  EXPECT_EQ(events->selectedGameObject(), &button->gameObject());
  EXPECT_TRUE(tip->isOnScreen) << "the press that found the button did not press it";

  // The dpad press has only selected the button; this second press activates it, and its HideTip
  // task closes the window and restarts time.
  press(hv::GamepadButton::South);
  EXPECT_FALSE(tip->isOnScreen);
  EXPECT_FALSE(tip->gameObject().activeSelf());
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  EXPECT_EQ(events->selectedGameObject(), nullptr) << "the closed window's button is no longer the selection";
  EXPECT_EQ(errors.count, 0) << errors.last;
}
