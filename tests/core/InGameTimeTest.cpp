#include <gtest/gtest.h>

#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "platform/ui/Text.h"
#include "support/TestWorld.h"

namespace {

using P = InGameTime::PlayerEvents;

// Quarter-second frames add up exactly, so a scaled second is exactly four frames at scale 1.
struct ClockWorld : ::testing::Test {
  hvtest::TestWorld w{"clock"};
  InGameTime* clock = nullptr;
  hv::Text* display = nullptr;
  hv::Text* period = nullptr;
  hv::GameObject* exit = nullptr;
  hv::GameObject* desk = nullptr;
  int hints = 0;
  hv::Transform* arrowTarget = nullptr;
  std::vector<std::pair<PhoneNotification, bool>> delivered;
  std::vector<std::string> victimWindows;
  bool phoneBusy = false;

  hvtest::ServiceHooks s{w.engine};
  GameScript* hub = nullptr;

  void SetUp() override {
    hub = w.make("GameCore")->addComponent<GameScript>();
    hub->victimText = hv::refOf(w.make("VictimText")->addComponent<hv::Text>());
    s.showHint = [this](HintText h) { if (h == HintText::ClassTime) hints++; };
    s.showHelpArrow = [this](hv::Transform* t) { arrowTarget = t; };
    s.deliverPhoneNotification = [this](const PhoneNotification& n, bool sound) { delivered.push_back({n, sound}); };
    s.phoneBusy = [this] { return phoneBusy; };
    s.victimWindowHolds = [this](bool holds) {
      if (holds) victimWindows.push_back(hub->victimText->text());
    };
    auto* obj = w.make("GameCore");
    clock = obj->addComponent<InGameTime>();
    clock->gameCore = hub->self<GameScript>();
    display = w.make("Clock")->addComponent<hv::Text>();
    period = w.make("Period")->addComponent<hv::Text>();
    clock->clock = display->self<hv::Text>();
    clock->clockText = period->self<hv::Text>();
    exit = w.make("Exit");
    exit->setActive(false);
    clock->goToHomeObject = exit->ref();
    desk = w.make("Desk");
    clock->playerDesk = desk->ref();
  }
  void seconds(double s) { w.engine.stepFrames(static_cast<int>(s * 4 + 0.5), 0.25); }
  // Steps until the clock reads `hhmm` (at most a game hour of frames).
  void runTo(int hhmm) {
    for (int i = 0; i < 4 * 60 * 60 && clock->worldTime < hhmm; ++i) w.engine.step(0.25);
    ASSERT_EQ(clock->worldTime, hhmm);
  }
};

TEST_F(ClockWorld, ticks_follow_minduration_and_the_time_scale) {
  struct Case { float minduration; float scale; int frames; int minutes; };
  const Case cases[] = {{1, 1, 41, 10}, {2, 1, 41, 5}, {3, 1, 41, 3}, {1, 4, 41, 41}, {1, 0.2f, 41, 2}, {1, 0, 41, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "minduration " << c.minduration << " scale " << c.scale);
    hvtest::TestWorld local("clock-table");
    auto* t = local.make("Clock")->addComponent<InGameTime>();
    t->minduration = c.minduration;
    local.engine.setTimeScale(c.scale);
    t->StartClock(8, 0);
    local.engine.stepFrames(c.frames, 0.25);
    EXPECT_EQ(t->worldTime, 800 + c.minutes);
  }
}

TEST_F(ClockWorld, minutes_roll_into_hours_and_the_display_pads_minutes) {
  clock->StartClock(8, 5);
  EXPECT_EQ(display->text(), "8:05");
  EXPECT_EQ(clock->worldTime, 805);
  clock->SetTime(8, 59);
  seconds(1);
  EXPECT_EQ(clock->worldTime, 900);
  EXPECT_EQ(display->text(), "9:00");
  clock->SetTime(23, 59);
  seconds(1);
  EXPECT_EQ(clock->worldTime, 2400);
  EXPECT_EQ(display->text(), "24:00");
  clock->SetTime(12, 0);
  EXPECT_EQ(display->text(), "12:00");
}

TEST_F(ClockWorld, manual_time_shows_at_the_next_minute) {
  clock->StartClock(8, 0);
  clock->SetTimeManually(10, 30);
  EXPECT_EQ(clock->worldTime, 800);
  EXPECT_EQ(display->text(), "8:00");
  seconds(1);
  EXPECT_EQ(clock->worldTime, 1031);
}

TEST_F(ClockWorld, period_labels_change_on_time_and_not_when_jumped_past) {
  clock->clockTextChanger = {{P::Break, 750}, {P::ClassTime, 802}, {P::Break, 830}, {P::GoHome, 835}};
  clock->StartClock(8, 0);
  w.step();
  EXPECT_EQ(period->text(), "Break");  // an entry already past sets the label at once
  runTo(802);
  w.step();
  EXPECT_EQ(period->text(), "Class time");
  clock->SetTime(8, 33);  // a class jump over 8:30
  w.step();
  EXPECT_EQ(period->text(), "Class time");
  runTo(835);
  w.step();
  EXPECT_EQ(period->text(), "End of classes");
}

TEST_F(ClockWorld, class_reminder_raises_the_hint_and_the_arrow_to_the_desk) {
  clock->schedules = {{P::ClassTime, 802}, {P::Break, 803}};
  clock->StartClock(8, 0);
  runTo(802);
  w.step();
  EXPECT_EQ(hints, 1);
  EXPECT_EQ(arrowTarget, &desk->transform());
  runTo(804);
  EXPECT_EQ(hints, 1);
  EXPECT_FALSE(exit->activeSelf());
}

TEST_F(ClockWorld, reminders_jumped_past_stay_silent_but_the_way_home_still_opens) {
  clock->schedules = {{P::ClassTime, 830}, {P::GoHome, 900}, {P::ClassTime, 1000}};
  clock->StartClock(8, 0);
  w.step();
  clock->SetTime(9, 25);
  w.step(2);
  EXPECT_EQ(hints, 0);
  EXPECT_EQ(arrowTarget, nullptr);
  EXPECT_TRUE(exit->activeSelf());
}

TEST_F(ClockWorld, a_clock_started_after_go_home_time_opens_the_exit_at_once) {
  clock->schedules = {{P::ClassTime, 830}, {P::GoHome, 1500}};
  clock->StartClock(15, 30);
  EXPECT_TRUE(exit->activeSelf());
  EXPECT_EQ(hints, 0);
}

TEST_F(ClockWorld, missing_desk_only_drops_the_arrow) {
  clock->playerDesk.reset();
  clock->schedules = {{P::ClassTime, 801}};
  clock->StartClock(8, 0);
  runTo(801);
  w.step();
  EXPECT_EQ(hints, 1);
  EXPECT_EQ(arrowTarget, nullptr);
}

TEST_F(ClockWorld, phone_messages_arrive_on_time_with_sound_or_silently_when_jumped_past) {
  clock->StartClock(8, 0);
  clock->SendNotification({803, "My Mind", "", "first", "", ""});
  clock->SendNotification({807, "My Mind", "", "jumped", "", ""});
  runTo(803);
  w.step();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].first.text, "first");
  EXPECT_TRUE(delivered[0].second);
  clock->SetTime(8, 10);
  w.step();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].first.text, "jumped");
  EXPECT_FALSE(delivered[1].second);
  // Sent after its time: dropped.
  clock->SendNotification({803, "My Mind", "", "late", "", ""});
  seconds(120);
  EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(ClockWorld, scene_message_list_skips_past_entries_and_drops_jumped_ones) {
  clock->phoneNotifications = {{750, "", "", "past", "", ""}, {802, "", "", "on time", "", ""}, {805, "", "", "jumped", "", ""},
                               {820, "", "", "later", "", ""}};
  clock->StartClock(8, 0);
  clock->startRoutine(clock->PhoneNotifications());
  runTo(802);
  w.step();
  clock->SetTime(8, 10);
  runTo(820);
  w.step();
  std::vector<std::string> texts;
  for (auto& [n, sound] : delivered) {
    texts.push_back(n.text);
    EXPECT_TRUE(sound);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"on time", "later"}));
}

TEST_F(ClockWorld, victim_window_waits_for_the_phone_and_then_opens_even_after_its_minute) {
  clock->StartClock(8, 0);
  phoneBusy = true;
  clock->ShowVictimInfo({802, "Characters/Velisse Korunda/Icon", "rival"});
  runTo(805);
  EXPECT_TRUE(victimWindows.empty());
  phoneBusy = false;
  w.step();
  EXPECT_EQ(victimWindows, (std::vector<std::string>{"rival"}));
  seconds(5);
  EXPECT_EQ(victimWindows.size(), 1u);
}

TEST_F(ClockWorld, victim_window_is_dropped_when_the_clock_jumps_past_it) {
  clock->StartClock(8, 0);
  clock->ShowVictimInfo({802, "", "rival"});
  clock->SetTime(8, 5);
  seconds(10);
  EXPECT_TRUE(victimWindows.empty());
}

TEST_F(ClockWorld, releases_still_happen_while_time_is_stopped) {
  clock->StartClock(8, 0);
  clock->SendNotification({830, "", "", "class", "", ""});
  w.engine.setTimeScale(0);
  seconds(10);
  EXPECT_EQ(clock->worldTime, 800);
  clock->SetTime(8, 30);
  w.step();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(delivered[0].second);
}

}  // namespace
