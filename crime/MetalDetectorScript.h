#pragma once
// A metal detector gate: the player walking through it with a metal tool in any slot sets off
// the alarm, which the police hear of and the NPCs around do not like.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class AudioSource;
class Collider;
}  // namespace hv
class Interactable;

class MetalDetectorScript : public hv::Component {
 public:
  static constexpr float kHearingRadius = 5.0f;

  hv::Ref<hv::AudioSource> metalDetectorSource;
  std::string alarmSound = "Sounds/MetalDetectorAlarm";
  // How many times the gate has gone off.
  int alarms() const { return alarms_; }

  // The NPCs within reach of the gate that are calm enough to take notice.
  std::vector<Interactable*> Listeners() const;
  void onTriggerEnter(hv::Collider& other) override;

 private:
  int alarms_ = 0;
};
