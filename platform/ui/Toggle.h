#pragma once
// An on/off control. Changing isOn from code tells the listeners, as a click does; the
// WithoutNotify setter is for filling a form from stored values.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace hv {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
  UiEvent<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark, shown while on

  bool isOn() const { return isOn_; }
  void setIsOn(bool on) { set(on, true); }
  void setIsOnWithoutNotify(bool on) { set(on, false); }

  ToggleGroup* group() const;
  void setGroup(ToggleGroup* g);

  void start() override;
  void onDestroy() override;
  void onPointerClick(PointerEventData& e) override;
  void onSubmitPressed() override;

 private:
  friend class ToggleGroup;
  void set(bool on, bool notify);
  void showGraphic();
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace hv
