/*
 * Edits one line of UTF-8 text while focused. Each frame's typing is applied to a copy, and set
 * cuts it to the limit, stores it and reports a change. Submit, cancel and deselection all end in
 * deactivateInputField, whose focus check makes onEndEdit fire once per edit.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiEventSystem.h"

namespace hv {
namespace {

// Bytes after the first of a UTF-8 code point have the form 10xxxxxx.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte length of the first `limit` code points.
std::size_t prefixBytes(const std::string& s, int limit) {
  int count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (isContinuation(static_cast<unsigned char>(s[i]))) continue;
    // Stops at the first byte of the code point after the limit, so a character is never split:
    // "aéb" with a limit of 2 gives 3 bytes.
    if (count == limit) return i;
    ++count;
  }
  return s.size();
}

// Removes trailing bytes up to and including the code point's first one, so one backspace takes a
// whole character.
void popCodePoint(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if (!isContinuation(c)) return;
  }
}

}  // namespace

void InputField::set(std::string t, bool notify) {
  if (characterLimit_ > 0) t.resize(prefixBytes(t, characterLimit_));
  if (t == text_) return;
  text_ = std::move(t);
  updateLabel();
  if (notify) onValueChanged.invoke(text_);
}

void InputField::setCharacterLimit(int n) {
  characterLimit_ = n < 0 ? 0 : n;
  set(text_, true);
}

void InputField::updateLabel() {
  if (Text* t = textComponent.live()) t->setText(text_);
  if (Graphic* p = placeholder.live()) p->setEnabled(text_.empty());
}

void InputField::activateInputField() {
  if (!isActiveAndEnabled() || !isInteractable()) return;
  focused_ = true;
  select();
}

void InputField::deactivateInputField() {
  if (!focused_) return;
  // Cleared before the listeners and the selection change, since a deselection calls back into
  // this method and must find the edit already ended.
  focused_ = false;
  onEndEdit.invoke(text_);
  auto* es = engine().system<UiEventSystem>();
  if (es && es->selectedGameObject() == &gameObject()) es->setSelectedGameObject(nullptr);
}

void InputField::processTextInput(const UiTextInput& in) {
  if (!focused_) return;
  std::string t = text_;
  // Backspaces act on the earlier text, before this frame's typing is added.
  for (int i = 0; i < in.backspaces; ++i) popCodePoint(t);
  t += in.typed;
  // Control characters never belong in a single line.
  std::string clean;
  for (char c : t)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  setText(std::move(clean));
  if (in.submit) {
    // A submit listener may destroy this field, so it is reached again through a reference that
    // can be checked.
    Ref<InputField> me = self<InputField>();
    onSubmit.invoke(text_);
    if (InputField* f = me.live()) f->deactivateInputField();
  } else if (in.cancel) {
    deactivateInputField();
  }
}

void InputField::onDisable() {
  Selectable::onDisable();
  // Hiding a panel takes its focus quietly: no edit was finished by the player, and the
  // listeners may already be gone when a scene is torn down.
  focused_ = false;
  // With the focus already dropped, a deselection caused here ends no edit and onEndEdit stays
  // silent.
  auto* es = engine().system<UiEventSystem>();
  if (es && es->selectedGameObject() == &gameObject()) es->setSelectedGameObject(nullptr);
}

void InputField::onDeselect() { deactivateInputField(); }

bool InputField::onCancelPressed() {
  if (!focused_) return false;
  deactivateInputField();
  return true;
}

void InputField::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  activateInputField();
}

}  // namespace hv
