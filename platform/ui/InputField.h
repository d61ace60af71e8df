#pragma once
// A single line of typed text. Clicking it takes the focus (it becomes the event system's
// selection); typed text goes to the focused field. Enter submits (onSubmit, then onEndEdit)
// and gives the focus up; losing the focus any other way ends the edit (onEndEdit), except
// being disabled, which drops the focus without a word. Submit while it is the selection focuses
// it, as a click does; cancel gives the focus up.
#include <string>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"
#include "platform/ui/UiPointerInput.h"

namespace hv {

class InputField : public Selectable, public PointerClickHandler {
 public:
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onSubmit;
  UiEvent<std::string> onEndEdit;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty

  const std::string& text() const { return text_; }
  // Cut to the character limit; tells onValueChanged when the text changed.
  void setText(std::string t) { set(std::move(t), true); }
  void setTextWithoutNotify(std::string t) { set(std::move(t), false); }
  // In characters (UTF-8 code points); 0 for no limit.
  int characterLimit() const { return characterLimit_; }
  void setCharacterLimit(int n);

  bool isFocused() const { return focused_; }
  void activateInputField();
  void deactivateInputField();
  // This frame's typing, while focused.
  void processTextInput(const UiTextInput& in);

  void start() override { updateLabel(); }
  void onDisable() override;
  void onDeselect() override;
  void onPointerClick(PointerEventData& e) override;
  void onSubmitPressed() override { activateInputField(); }
  bool onCancelPressed() override;

 private:
  void set(std::string t, bool notify);
  void updateLabel();
  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
};

}  // namespace hv
