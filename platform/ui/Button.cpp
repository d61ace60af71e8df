/*
 * Invokes onClick for left clicks or direct presses while the button is active, enabled and
 * interactable.
 */
#include "platform/ui/Button.h"

namespace hv {

void Button::press() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  onClick.invoke();
}

void Button::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  press();
}

}  // namespace hv
