#pragma once
// The box an unconscious student is put into, to be taken home as the day's prisoner. The body
// object goes and the registry forgets it; the box's `KidnappingBoxScript` on the same collider
// names who is inside.
#include <string>

#include "crime/BodyHidingSpotScript.h"

class KidnappingBox : public CountingHidingSpot {
 public:
  bool TryToHideBody() override;
  // The student a saved day left in the box, inside again and named by the box's script; false,
  // changing nothing, when the box is full or cannot take that student.
  bool SetVictimFromSave(const std::string& name);
};
