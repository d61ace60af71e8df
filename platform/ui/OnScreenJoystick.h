#pragma once
// A stick for the thumb: a press on its knob and a drag move the knob up to movementRange canvas
// units from its rest position, and the value is that offset over the range, in -1..1 on each
// axis. Releasing the finger, or reset(), puts it back to rest; after a reset the rest of that
// drag is ignored until the finger presses again.
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"

namespace hv {

class OnScreenJoystick : public Component, public PointerDownHandler, public PointerUpHandler, public DragHandler {
 public:
  float movementRange = 50;

  Vec2 value() const { return value_; }
  bool isHeld() const { return pointerId_ != kNoPointer; }
  void reset();

  void awake() override;
  void onDisable() override { reset(); }
  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;

 private:
  static constexpr int kNoPointer = -1000;
  Vec2 restPosition_;
  Vec2 value_;
  int pointerId_ = kNoPointer;
};

}  // namespace hv
