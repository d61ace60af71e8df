#pragma once
// The school's kidnapping box, as far as the police need it: the unconscious student inside,
// whom the police find and take out. Putting a student in is the hiding spots' work.
#include <string>

#include "platform/core/Component.h"

class KidnappingBoxScript : public hv::Component {
 public:
  std::string victimName;
  bool hasSomeoneInside = false;

  std::string GetVictim() const { return hasSomeoneInside ? victimName : std::string(); }
  void ClearBox() {
    victimName.clear();
    hasSomeoneInside = false;
  }
};
