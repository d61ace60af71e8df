/*
 * Holds an on/off state and settles each change with an optional group before showing it on the
 * graphic. Clicks, submits and both setters end in set, where the group may refuse a switch-off.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/GameObject.h"
#include "platform/ui/ToggleGroup.h"

namespace hv {

ToggleGroup* Toggle::group() const { return group_.live(); }

void Toggle::setGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.live()) old->unregisterToggle(this);
  group_ = Ref<ToggleGroup>(g);
  if (g) {
    g->registerToggle(this);
    // Joining while on switches the others off without telling their listeners.
    if (isOn_) g->notifyToggleOn(this, false);
  }
}

void Toggle::start() { showGraphic(); }

void Toggle::onDestroy() {
  if (ToggleGroup* g = group_.live()) g->unregisterToggle(this);
}

void Toggle::set(bool on, bool notify) {
  bool was = isOn_;
  // Stored before the group is asked, so anyTogglesOn no longer counts this toggle when it goes
  // off.
  isOn_ = on;
  ToggleGroup* g = group_.live();
  if (g) {
    // The last toggle on in a group that needs one stays on.
    if (!isOn_ && !g->allowSwitchOff && !g->anyTogglesOn()) isOn_ = true;
    if (isOn_ && !was) g->notifyToggleOn(this, notify);
  }
  showGraphic();
  // Runs after the group has settled; a refused switch-off equals the old state and is not
  // reported.
  if (notify && isOn_ != was) onValueChanged.invoke(isOn_);
}

void Toggle::showGraphic() {
  if (Graphic* g = graphic.live()) g->setEnabled(isOn_);
}

void Toggle::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  onSubmitPressed();
}

void Toggle::onSubmitPressed() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  setIsOn(!isOn_);
}

}  // namespace hv
