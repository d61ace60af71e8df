#pragma once
// Toggles of which at most one is on (exactly one unless switching all off is allowed).
#include <vector>

#include "platform/core/Component.h"

namespace hv {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  void registerToggle(Toggle* t);
  void unregisterToggle(Toggle* t);
  // Turns every other toggle of the group off, telling their listeners when `notify`.
  void notifyToggleOn(Toggle* on, bool notify = true);
  bool anyTogglesOn() const;
  std::vector<Toggle*> activeToggles() const;
  void setAllTogglesOff(bool notify = true);

 private:
  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace hv
