#pragma once
// On the player: counts the indoor zones it stands in, so that stepping from one overlapping
// zone into the next keeps the ambience indoors, and only leaving the last takes it outside.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

class AmbienceSoundScript;

class AmbientZoneTrackingScript : public hv::Component {
 public:
  static constexpr const char* kIndoorZoneTag = "IndoorZone";

  std::string zoneTag = kIndoorZoneTag;
  hv::Ref<AmbienceSoundScript> ambienceSoundScript;
  int activeColliderCount = 0;

  void onTriggerEnter(hv::Collider& other) override;
  void onTriggerExit(hv::Collider& other) override;
  void Indoors();
  void Outside();
};
