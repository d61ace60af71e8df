#pragma once
// Who is in the school's kidnapping box: the unconscious student the player put in, to be taken
// home as the prisoner unless the police find the box first. One per school scene, on the same
// collider as the box's hiding spot.
#include <string>

#include "platform/core/Component.h"

namespace hv {
class Engine;
}

class KidnappingBoxScript : public hv::Component {
 public:
  std::string victimName;
  bool hasSomeoneInside = false;

  static KidnappingBoxScript* Singleton(hv::Engine& e);

  // Whether a student could go in: the box is empty and no prisoner waits at home.
  bool CanTakeVictim() const;
  // Takes the student in as the day's prisoner; false, changing nothing, when it cannot.
  bool SetVictim(const std::string& name);
  // The same, for a loaded day: the run read back before the scene already names the student in
  // the box as its prisoner, which is then no second prisoner.
  bool SetVictimFromSave(const std::string& name);
  std::string GetVictim() const { return hasSomeoneInside ? victimName : std::string(); }
  void ClearBox() {
    victimName.clear();
    hasSomeoneInside = false;
  }

  void onDestroy() override;
};
