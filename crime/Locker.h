#pragma once
// A school locker's door: used while a body is inside, it hands the body back to the player to
// pull. Its clips "Open" and "Close" swing the door.
#include <string>

#include "platform/core/Object.h"
#include "player/InteractableObject.h"

namespace hv {
class ClipPlayer;
}
class LockerHidingSpot;

class Locker : public InteractableObject {
 public:
  static inline const std::string kOpenClip = "Open";
  static inline const std::string kCloseClip = "Close";

  hv::Ref<hv::ClipPlayer> anim;
  hv::Ref<LockerHidingSpot> lockerHidingSpot;
  bool openState = false;

  void OnInteraction() override;
  void ToggleOpenState();
};
