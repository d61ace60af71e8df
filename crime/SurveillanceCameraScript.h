#pragma once
// A security camera's view volume: the first time it sees the player doing something suspicious
// it tells the police's registry.
#include "platform/core/Component.h"

namespace hv {
class Collider;
}

class SurveillanceCameraScript : public hv::Component {
 public:
  bool isPlayerInSight = false;
  bool hasReportedCrime = false;

  // Only the player's own collider counts: an NPC, a body or a thrown tool in view is no
  // sighting, and one of them leaving does not end the player's.
  static bool IsPlayerCollider(const hv::Collider& other);

  void onTriggerEnter(hv::Collider& other) override;
  void onTriggerExit(hv::Collider& other) override;
  void update() override;

 private:
  // The player's colliders inside now; the player is in sight while any is.
  int playerCollidersInside_ = 0;
};
