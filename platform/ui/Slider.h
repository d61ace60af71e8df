#pragma once
// A value between a minimum and a maximum, dragged along the control's width. Setting the
// value (or a bound that moves it) from code tells the listeners once when it changed. Left and
// right while it is the selection move the value by a step instead of moving the selection.
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace hv {

class Slider : public Selectable, public DragHandler {
 public:
  UiEvent<float> onValueChanged;
  Ref<RectTransform> fillRect;    // stretched from the left to the value
  Ref<RectTransform> handleRect;  // placed at the value

  float value() const { return value_; }
  void setValue(float v) { set(v, true); }
  void setValueWithoutNotify(float v) { set(v, false); }
  float normalizedValue() const;
  void setNormalizedValue(float n) { setValue(lerpUnclamped(minValue_, maxValue_, clamp01(n))); }

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool w);

  void start() override { updateVisuals(); }
  void onPointerDown(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  bool onMovePressed(MoveDirection d) override;
  // What one left or right moves the value by: a tenth of the range, or 1 for whole numbers.
  float keyStep() const;

 private:
  void set(float v, bool notify);
  float clampValue(float v) const;
  void updateVisuals();
  void valueFromPointer(Vec2 screen);
  float minValue_ = 0, maxValue_ = 1, value_ = 0;
  bool wholeNumbers_ = false;
};

}  // namespace hv
