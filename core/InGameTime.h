#pragma once
// The school-day clock. It publishes worldTime (hour x 100 + minute) for every time rule to poll,
// advances one game minute per `minduration` one-second ticks of scaled time, changes the period
// label, reminds the player of class time, opens the way home, and releases phone messages and
// victim windows at their times. It sends no time events.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class Text;
}
class GameScript;
namespace hv {
class GameObject;
}

struct PlayerSchedule;

struct PhoneNotification {
  int timesent = 0;
  std::string caption;
  std::string captionLocalized;
  std::string text;
  std::string textLocalized;
  std::string icon;
};

struct VictimInfo {
  int timesent = 0;
  std::string image;
  std::string text;
};

class InGameTime : public hv::Component {
 public:
  enum class PlayerEvents { ClassTime = 0, Break = 1, GoHome = 2 };

  hv::Ref<hv::Text> clock;
  hv::Ref<GameScript> gameCore;
  hv::Ref<hv::GameObject> goToHomeObject;
  hv::Ref<hv::Text> clockText;
  hv::Ref<hv::GameObject> playerDesk;
  int hour = 0;
  int min = 0;
  int worldTime = 0;
  float minduration = 1;
  float mindurationdynamic = 0;
  std::vector<PlayerSchedule> clockTextChanger;
  std::vector<PlayerSchedule> schedules;
  std::vector<PhoneNotification> phoneNotifications;
  std::vector<VictimInfo> victimInfos;
  std::string locStringTable = "GameStrings";
  int hourManual = 8;
  int minManual = 0;

  // Period labels by kind.
  static const char* PeriodKey(PlayerEvents e);

  void StartClock(int hours, int mins);
  void SetTime(int hours, int mins);
  void SetTimeManually(int hours, int mins);
  void SetTime();
  void SetTimeManually();
  void ChangeNumbers();
  void ChangeClock();
  void SetEventName(const PlayerSchedule& schedule);
  void SendNotification(PhoneNotification notification);
  void ShowVictimInfo(VictimInfo vInf);
  hv::Routine PhoneNotifications();

  bool IsStarted() const { return started_; }

 private:
  hv::Routine Tick();
  hv::Routine ClockTextChanger();
  hv::Routine EventReminder();
  hv::Routine SendNotificationIE(PhoneNotification notification);
  hv::Routine ShowVictimInfoIE(VictimInfo vInf);
  void Remind(const PlayerSchedule& entry);
  bool started_ = false;
};

struct PlayerSchedule {
  InGameTime::PlayerEvents playerEventEnum = InGameTime::PlayerEvents::ClassTime;
  int time = 0;
};
