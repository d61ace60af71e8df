#pragma once
// The box an unconscious student is put into, to be taken home as the day's prisoner. The body
// object goes and the registry forgets it; the box's `KidnappingBoxScript` on the same collider
// names who is inside.
#include "crime/BodyHidingSpotScript.h"

class KidnappingBox : public CountingHidingSpot {
 public:
  bool TryToHideBody() override;
};
