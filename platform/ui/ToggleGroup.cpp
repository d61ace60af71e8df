/*
 * Keeps weakly held toggles and switches the others off when one goes on. It works together with
 * Toggle::set, which calls back into anyTogglesOn while these loops run.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace hv {

void ToggleGroup::registerToggle(Toggle* t) {
  for (auto& r : toggles_)
    if (r.is(t)) return;
  toggles_.push_back(Ref<Toggle>(t));
}

void ToggleGroup::unregisterToggle(Toggle* t) {
  // Entries whose toggle has died are swept out along with the one leaving.
  toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& r) { return r.is(t) || !r.alive(); }),
                 toggles_.end());
}

void ToggleGroup::notifyToggleOn(Toggle* on, bool notify) {
  // Loops over a copy, because a listener run by set may add or remove toggles. The toggle passed
  // as `on` must already be on, or the last other one would refuse to go off.
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.live(); t && t != on && t->isOn()) t->set(false, notify);
}

bool ToggleGroup::anyTogglesOn() const {
  for (auto& r : toggles_)
    if (Toggle* t = r.live(); t && t->isOn()) return true;
  return false;
}

std::vector<Toggle*> ToggleGroup::activeToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.live(); t && t->isOn()) out.push_back(t);
  return out;
}

void ToggleGroup::setAllTogglesOff(bool notify) {
  bool keep = allowSwitchOff;
  // Lifted for the loop, otherwise the last toggle would turn itself back on.
  allowSwitchOff = true;
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.live()) t->set(false, notify);
  allowSwitchOff = keep;
}

}  // namespace hv
