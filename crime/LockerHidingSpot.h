#pragma once
// The inside of a school locker: one body at a time, kept as the deactivated body object itself,
// so it is still registered evidence (the police and the class search find it) and can be taken
// out again to pull.
#include "crime/BodyHidingSpotScript.h"
#include "platform/core/Object.h"

namespace hv {
class GameObject;
}

class LockerHidingSpot : public CountingHidingSpot {
 public:
  // Unique per locker in the school; a saved body names its locker by it.
  int lockerID = 0;
  hv::Ref<hv::GameObject> hiddenCorpse;
  // The door's handle, offered only while there is a body to take out; none leaves it to the
  // door alone.
  hv::Ref<hv::GameObject> handle;

  LockerHidingSpot() { maxCorpseCount = 1; }
  bool TryToHideBody() override;
  // The body back out, straight into the player's hand; the locker is empty after.
  void RemoveBodyFromLocker();
  // A saved body put back inside as the day is loaded.
  void SetBodyManually(hv::GameObject& body);
  bool HoldsABody() const { return corpseCount > 0 && hiddenCorpse.alive(); }

 private:
  void ShowHandle();
};
