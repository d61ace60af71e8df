/*
 * Keeps a value between two bounds and mirrors it in the anchors of the fill and the handle.
 * Pointer, drag, key and bound changes all go through set, which clamps, ignores an unchanged
 * value and moves the visuals before it tells the listeners.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace hv {

float Slider::clampValue(float v) const {
  // The bounds may be given in reverse, so they are sorted before clamping.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = clamp(v, lo, hi);
  if (wholeNumbers_) v = std::nearbyint(v);  // halves go to the even neighbour
  return v;
}

void Slider::set(float v, bool notify) {
  float nv = clampValue(v);
  // Compared after clamping: at a maximum of 1, asking for 5 changes nothing and tells nobody.
  if (nv == value_) return;
  value_ = nv;
  updateVisuals();
  if (notify) onValueChanged.invoke(value_);
}

float Slider::normalizedValue() const {
  if (approximately(minValue_, maxValue_)) return 0.0f;
  return inverseLerp(minValue_, maxValue_, value_);
}

void Slider::setMinValue(float v) {
  if (v == minValue_) return;
  minValue_ = v;
  set(value_, true);
  updateVisuals();
}

void Slider::setMaxValue(float v) {
  if (v == maxValue_) return;
  maxValue_ = v;
  set(value_, true);
  // set returns early when the value still fits, but its place on the bar has moved: 5 in 0 to 10
  // sits at 0.5, and at 0.25 once the maximum is 20.
  updateVisuals();
}

void Slider::setWholeNumbers(bool w) {
  if (w == wholeNumbers_) return;
  wholeNumbers_ = w;
  set(value_, true);
  updateVisuals();
}

void Slider::updateVisuals() {
  float n = normalizedValue();
  if (RectTransform* f = fillRect.live()) {
    // Only the anchors are written; the sizeDelta and position of both rectangles still add to the
    // result.
    f->anchorMin = {0, 0};
    f->anchorMax = {n, 1};
  }
  if (RectTransform* h = handleRect.live()) {
    h->anchorMin = {n, 0};
    h->anchorMax = {n, 1};
  }
}

void Slider::valueFromPointer(Vec2 screen) {
  auto* rt = gameObject().getComponent<RectTransform>();
  if (!rt) return;
  UiRect r = rt->screenRect();
  if (r.w <= 0) return;
  // A bar 200 pixels wide starting at x = 100 gives 0.25 for a pointer at 150. Points beyond the
  // ends are clamped to 0 or 1.
  setNormalizedValue((screen.x - r.x) / r.w);
}

void Slider::onPointerDown(PointerEventData& e) {
  Selectable::onPointerDown(e);
  if (e.button == PointerButton::Left && isInteractable()) valueFromPointer(e.position);
}

float Slider::keyStep() const { return wholeNumbers_ ? 1.0f : std::fabs(maxValue_ - minValue_) * 0.1f; }

bool Slider::onMovePressed(MoveDirection d) {
  if (d != MoveDirection::Left && d != MoveDirection::Right) return false;
  // Answering true keeps the selection here even though the value cannot move.
  if (!isActiveAndEnabled() || !isInteractable()) return true;
  // Left always heads for the minimum, whichever end of the bar it sits at.
  float towardsMax = maxValue_ >= minValue_ ? 1.0f : -1.0f;
  // With minimum 10 and maximum 0, Right takes 10 to 9: the direction is reversed and the step is
  // a tenth of the range.
  setValue(value_ + (d == MoveDirection::Right ? 1.0f : -1.0f) * towardsMax * keyStep());
  return true;
}

void Slider::onDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left && isActiveAndEnabled() && isInteractable()) valueFromPointer(e.position);
}

}  // namespace hv
