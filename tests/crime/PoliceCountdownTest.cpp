// The police's arrival countdown in the real school: the HUD shows the time left at once, the
// police arrive after the scaled seconds have passed, a pause holds it, and there is only ever
// one countdown and one arrival.
#include <gtest/gtest.h>

#include <string>

#include "core/GameScript.h"
#include "crime/PoliceArrivalTimerScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

// Starts a real school day and drives the countdown through the hub, then reads the outcome from
// two other scripts: the timer for the HUD text and the registry for the arrival. Time moves when
// a test steps frames through seconds(), so a check made with no step in between proves that the
// change happened inside the call itself. The raw pointers lead into the world w and are filled by
// SetUp, whose fatal asserts keep a test body from running with a null one.
struct PoliceCountdown : ::testing::Test {
  // Coarse frames: the countdown waits whole scaled seconds, and three minutes of them at the
  // fixture's sixty frames a second would be slow to step.
  static constexpr double kFrame = 0.25;
  hvtest::TestWorld w{"police-countdown"};
  GameScript* hub = nullptr;
  PoliceArrivalTimerScript* timer = nullptr;
  PoliceInvestigationScript* registry = nullptr;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr);
    timer = PoliceArrivalTimerScript::Singleton(w.engine);
    registry = PoliceInvestigationScript::Singleton(w.engine);
    ASSERT_NE(timer, nullptr) << "the school has no police countdown";
    ASSERT_NE(registry, nullptr);
    ASSERT_NE(timer->timerText.get(), nullptr);
    ASSERT_NE(timer->timerObject.get(), nullptr);
  }
  // Rounds to the nearest whole frame, so 1.25 seconds become 5 frames of 0.25. The odd quarter
  // second in the tests puts a check one frame past a whole second instead of right on it.
  void seconds(double s) { w.engine.stepFrames(static_cast<int>(s / kFrame + 0.5), kFrame); }
  std::string shown() const { return timer->timerText->text(); }
  bool onHud() const { return timer->timerObject->activeSelf(); }
  bool arrived() const { return registry->HasInvestigated(); }
};

}  // namespace

TEST(PoliceCountdownText, shows_whole_minutes_and_seconds) {
  EXPECT_EQ(PoliceArrivalTimerScript::FormatTime(180), "03:00");
  EXPECT_EQ(PoliceArrivalTimerScript::FormatTime(179), "02:59");
  EXPECT_EQ(PoliceArrivalTimerScript::FormatTime(61), "01:01");
  EXPECT_EQ(PoliceArrivalTimerScript::FormatTime(9), "00:09");
}

TEST_F(PoliceCountdown, a_call_shows_three_minutes_at_once_and_the_police_arrive_180_scaled_seconds_later) {
  EXPECT_FALSE(onHud());
  hub->CallPolice();
  EXPECT_TRUE(onHud());
  EXPECT_EQ(shown(), "03:00");
  seconds(1.25);
  EXPECT_EQ(shown(), "02:59");
  // Brings the total to 179.25 seconds, which leaves 00:01 on the HUD; the last step of 1.0 then
  // passes 180.
  seconds(178.0);
  EXPECT_EQ(shown(), "00:01");
  EXPECT_FALSE(arrived());
  seconds(1.0);
  EXPECT_TRUE(arrived());
  EXPECT_FALSE(onHud());
  EXPECT_TRUE(hub->IsPoliceInvestigating());
  for (auto& npc : hub->listofnpcs)
    if (Interactable* n = npc.live()) EXPECT_TRUE(n->isDisabled) << "every NPC is frozen for the police";
}

TEST_F(PoliceCountdown, a_pause_holds_the_countdown) {
  hub->SetPoliceTimer(10);
  seconds(3.25);
  EXPECT_EQ(shown(), "00:07");
  w.engine.time().timeScale = 0;
  // These 240 frames run at scale zero and add nothing, so 7 of the 10 seconds are still to go.
  seconds(60);
  EXPECT_EQ(shown(), "00:07");
  EXPECT_FALSE(arrived());
  w.engine.time().timeScale = 1;
  seconds(7.25);
  EXPECT_TRUE(arrived());
}

TEST_F(PoliceCountdown, a_countdown_from_zero_lets_the_police_in_at_once) {
  hub->SetPoliceTimer(0);
  // No frame has been stepped, so the arrival must come from within SetPoliceTimer.
  EXPECT_TRUE(arrived());
  EXPECT_FALSE(onHud());
}

TEST_F(PoliceCountdown, a_second_start_leaves_one_countdown_and_one_arrival) {
  hub->SetPoliceTimer(5);
  hub->SetPoliceTimer(20);
  // Past the end of the first countdown of 5 and about halfway through the second of 20.
  seconds(10.25);
  EXPECT_FALSE(arrived()) << "the first countdown was stopped by the second";
  EXPECT_EQ(shown(), "00:10");
  seconds(10.25);
  EXPECT_TRUE(arrived());
  EXPECT_FALSE(timer->IsRunning());
}

TEST_F(PoliceCountdown, a_call_while_a_countdown_runs_starts_none) {
  hub->SetPoliceTimer(10);
  hub->CallPolice();
  EXPECT_TRUE(hub->IsPoliceCalled());
  // Far short of the 180 seconds a fresh call would set, so an arrival here means the call left
  // the timer alone.
  seconds(10.25);
  EXPECT_TRUE(arrived()) << "the running countdown kept its time";
  EXPECT_FALSE(timer->IsRunning());
}

TEST_F(PoliceCountdown, a_stopped_countdown_keeps_its_last_state_and_nobody_arrives) {
  hub->CallPolice();
  seconds(170.25);
  hub->ResetPoliceTimer();
  // Would take the total to 200.25 seconds, well past the arrival if the countdown were still
  // running.
  seconds(30);
  EXPECT_FALSE(arrived());
  EXPECT_TRUE(onHud());
  EXPECT_EQ(shown(), "00:10");
}
