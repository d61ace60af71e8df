/*
 * Turns seconds of scaled time into game minutes and lets routines wait on the resulting
 * worldTime. StartClock publishes the time first, then starts the tick, the period label and the
 * reminders. The waiting routines poll for worldTime reaching their minute, then compare for
 * equality to tell a minute met on time from one the clock jumped over. Lists are worked through
 * in order, one wait after another, so their entries must be sorted by time.
 */
#include "core/InGameTime.h"

#include <fmt/format.h>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "platform/ui/Text.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Localization.h"

const char* InGameTime::PeriodKey(PlayerEvents e) {
  switch (e) {
    case PlayerEvents::ClassTime: return "Classtime";
    case PlayerEvents::Break: return "Break";
    case PlayerEvents::GoHome: return "EndOfClasses";
  }
  // Reached for a value outside the enum; SetEventName then leaves the label as it is.
  return nullptr;
}

void InGameTime::StartClock(int hours, int mins) {
  hour = hours;
  min = mins;
  // Must come before the routines start, since they skip or catch up entries by worldTime. With
  // worldTime still 0 at a noon start, an 800 entry would be waited for and then missed as jumped
  // over.
  ChangeNumbers();
  started_ = true;
  startRoutine(Tick());
  startRoutine(ClockTextChanger());
  startRoutine(EventReminder());
}

void InGameTime::SetTime(int hours, int mins) {
  hour = hours;
  min = mins;
  ChangeNumbers();
}

// Changes just the hour and minute; worldTime and the label follow at the next ChangeNumbers,
// which a running clock calls on each tick.
void InGameTime::SetTimeManually(int hours, int mins) {
  hour = hours;
  min = mins;
}

void InGameTime::SetTime() {
  hour = hourManual;
  min = minManual;
}

void InGameTime::SetTimeManually() {
  hour = hourManual;
  min = minManual;
}

void InGameTime::ChangeNumbers() {
  // 8:05 becomes 805, and 8:59 is followed by 900. The numbers can be compared, but their
  // difference is not a count of minutes.
  worldTime = hour * 100 + min;
  if (auto* label = clock.live()) label->setText(fmt::format("{}:{}{}", hour, min < 10 ? "0" : "", min));
}

void InGameTime::ChangeClock() {
  mindurationdynamic += 1;
  // With minduration 3 the counter goes 1, 2, 3 and the minute moves on the third tick; with 1 it
  // moves on each tick.
  if (minduration <= mindurationdynamic) {
    mindurationdynamic = 0;
    min += 1;
    if (min >= 60) {
      hour += 1;
      min = 0;
    }
  }
  ChangeNumbers();
}

hv::Routine InGameTime::Tick() {
  // One routine standing for the chain of ticks: each tick waits a scaled second, so the time
  // scale stops, quickens or slows the clock.
  for (;;) {
    co_await hv::WaitSeconds(1.0);
    ChangeClock();
  }
}

void InGameTime::SetEventName(const PlayerSchedule& schedule) {
  const char* key = PeriodKey(schedule.playerEventEnum);
  if (!key) return;
  if (auto* label = clockText.live()) label->setText(engine().localization().get(locStringTable, key));
}

hv::Routine InGameTime::ClockTextChanger() {
  // A copy is walked because the public list could change during a wait and break the loop.
  std::vector<PlayerSchedule> entries = clockTextChanger;
  for (const PlayerSchedule& entry : entries) {
    // Past entries are applied in turn, so the latest one wins: a start at 1200 with entries at
    // 800 and 1130 ends on the label of 1130.
    if (entry.time < worldTime) {
      SetEventName(entry);
      continue;
    }
    int due = entry.time;
    auto reached = [this, due] { return worldTime >= due; };
    co_await hv::WaitUntil(reached);
    // A period the clock jumped past (a class attended) leaves the label as it is.
    if (worldTime == entry.time) SetEventName(entry);
  }
}

void InGameTime::Remind(const PlayerSchedule& entry) {
  switch (entry.playerEventEnum) {
    case PlayerEvents::GoHome:
      if (auto* exit = goToHomeObject.live()) exit->setActive(true);
      break;
    case PlayerEvents::ClassTime: {
      GameServices& s = GameServices::of(engine());
      s.hint(HintText::ClassTime);
      if (auto* desk = playerDesk.live()) s.hud->showHelpArrow(&desk->transform());
      break;
    }
    case PlayerEvents::Break:
      break;
  }
}

hv::Routine InGameTime::EventReminder() {
  std::vector<PlayerSchedule> entries = schedules;
  for (const PlayerSchedule& entry : entries) {
    if (entry.time < worldTime) {
      // A clock started after the end of classes still opens the way home; past class times and
      // breaks are dropped without a reminder.
      if (entry.playerEventEnum == PlayerEvents::GoHome)
        if (auto* exit = goToHomeObject.live()) exit->setActive(true);
      continue;
    }
    int due = entry.time;
    auto reached = [this, due] { return worldTime >= due; };
    co_await hv::WaitUntil(reached);
    if (worldTime == entry.time) {
      Remind(entry);
    } else if (entry.playerEventEnum == PlayerEvents::GoHome) {
      // The way home opens even when the clock jumped past its minute.
      if (auto* exit = goToHomeObject.live()) exit->setActive(true);
    }
  }
}

void InGameTime::SendNotification(PhoneNotification notification) { startRoutine(SendNotificationIE(std::move(notification))); }

hv::Routine InGameTime::SendNotificationIE(PhoneNotification notification) {
  // A message whose minute is already past when it is sent is dropped; one due this very minute is
  // delivered at once.
  if (notification.timesent < worldTime) co_return;
  int due = notification.timesent;
  auto reached = [this, due] { return worldTime >= due; };
  co_await hv::WaitUntil(reached);
  // A message jumped over during the wait still arrives, but with the flag false: one due at 930
  // when the clock jumps to 1000 comes at 1000 that way.
  GameServices::of(engine()).phone->deliverNotification(notification, worldTime == notification.timesent);
}

hv::Routine InGameTime::PhoneNotifications() {
  std::vector<PhoneNotification> list = phoneNotifications;
  for (const PhoneNotification& n : list) {
    if (n.timesent < worldTime) continue;
    int due = n.timesent;
    auto reached = [this, due] { return worldTime >= due; };
    co_await hv::WaitUntil(reached);
    // Unlike SendNotificationIE, a message from the list that the clock jumped over is not
    // delivered at all.
    if (worldTime == n.timesent) {
      GameServices::of(engine()).phone->deliverNotification(n, true);
    }
  }
}

void InGameTime::ShowVictimInfo(VictimInfo vInf) { startRoutine(ShowVictimInfoIE(std::move(vInf))); }

hv::Routine InGameTime::ShowVictimInfoIE(VictimInfo vInf) {
  int due = vInf.timesent;
  auto reached = [this, due] { return worldTime >= due; };
  co_await hv::WaitUntil(reached);
  // There is no check before the wait, so a window that is already late passes the wait and ends
  // here.
  if (worldTime > vInf.timesent) co_return;
  GameServices* services = &GameServices::of(engine());
  auto busy = [services] { return services->phone->busy(); };
  // Lateness was judged before this wait, so a window that came due on time still opens once the
  // phone is free, however long that takes.
  if (busy()) co_await hv::WaitWhile(busy);
  if (auto* hub = gameCore.live())
    hub->OpenVictimWindow(vInf.image, vInf.text);
  else
    hv::Log::warning("the clock has no hub to open the victim window with");
}
