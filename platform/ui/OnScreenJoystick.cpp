#include "platform/ui/OnScreenJoystick.h"

#include "platform/core/GameObject.h"

namespace hv {

void OnScreenJoystick::awake() { RectTransform::of(gameObject()); }

void OnScreenJoystick::reset() {
  // Also runs while the scene is torn down, when the rectangle may already be gone.
  if (auto* rt = gameObject().getComponent<RectTransform>(); rt && (pointerId_ != kNoPointer || value_.x != 0 || value_.y != 0))
    rt->setAnchoredPosition(restPosition_);
  value_ = {};
  pointerId_ = kNoPointer;
}

void OnScreenJoystick::onPointerDown(PointerEventData& e) {
  if (pointerId_ != kNoPointer) return;
  // Not held, the knob is at rest: wherever the layout has put it since.
  restPosition_ = RectTransform::of(gameObject()).anchoredPosition();
  pointerId_ = e.pointerId;
  value_ = {};
}

void OnScreenJoystick::onPointerUp(PointerEventData& e) {
  if (e.pointerId == pointerId_) reset();
}

void OnScreenJoystick::onDrag(PointerEventData& e) {
  if (e.pointerId != pointerId_ || movementRange <= 0) return;
  // The offset is measured in the parent's units, where the knob moves.
  Vec2 scale{1, 1};
  if (Transform* p = transform().parent()) {
    UiFrame f = RectTransform::frameOf(p->gameObject());
    if (f.valid()) scale = f.scale;
  }
  Vec2 d = e.position - e.pressPosition;
  Vec2 offset{scale.x != 0 ? d.x / scale.x : 0, scale.y != 0 ? d.y / scale.y : 0};
  offset = Vec2::clampMagnitude(offset, movementRange);
  RectTransform::of(gameObject()).setAnchoredPosition(restPosition_ + offset);
  value_ = offset / movementRange;
}

}  // namespace hv
