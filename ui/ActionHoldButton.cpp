/*
 * Times how long a pointer rests on the button and fires the callback once the hold is long
 * enough. Lifting, sliding off and disabling all end in release(), which clears the flag, the time
 * and the fill together.
 */
#include "ui/ActionHoldButton.h"

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

void ActionHoldButton::onPointerDown(hv::PointerEventData&) {
  held_ = true;
  timer_ = 0;
}

void ActionHoldButton::onPointerUp(hv::PointerEventData&) { release(); }
void ActionHoldButton::onPointerExit(hv::PointerEventData&) { release(); }
void ActionHoldButton::onDisable() { release(); }

void ActionHoldButton::release() {
  held_ = false;
  timer_ = 0;
  if (hv::Image* f = fill.live()) f->setFillAmount(0);
}

void ActionHoldButton::update() {
  if (!held_) return;
  // Real time: a slowed game (a knock-out) must not slow the thumb.
  timer_ += static_cast<float>(engine().time().unscaledDeltaTime);
  if (hv::Image* f = fill.live()) f->setFillAmount(progress());
  if (timer_ < holdSeconds) return;
  // Reset comes before the callback, so onHeld finds the button idle and one press cannot fire
  // twice.
  release();
  if (onHeld) onHeld();
}
