#pragma once
// A push button: a click (or submit while it is the selection) while it is interactable
// invokes onClick.
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace hv {

class Button : public Selectable, public PointerClickHandler {
 public:
  UiEvent<> onClick;

  // What a click does, also for code that presses the button itself.
  void press();
  void onPointerClick(PointerEventData& e) override;
  void onSubmitPressed() override { press(); }
};

}  // namespace hv
