/*
 * Reduces pointer events, the interactable flag and the selection to one state and shows it as a
 * tint. The pointer handlers only record hover and press, and a press also asks for the selection;
 * currentState ranks these and applyTransition paints the result. A colour therefore changes at
 * the next applyTransition, not inside the event.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiEventSystem.h"

namespace hv {

void Selectable::awake() {
  if (targetGraphic.empty())
    if (auto* g = gameObject().getComponent<Graphic>()) targetGraphic = Ref<Graphic>(g);
}

bool Selectable::isInteractable() const { return interactable_ && groups_.allowsInteraction(gameObject()); }

SelectionState Selectable::currentState() const {
  // The order of the tests is the precedence. A control switched off while held reports Disabled,
  // yet keeps its flags, so it can return to Pressed or Highlighted once it is allowed again.
  if (!isInteractable()) return SelectionState::Disabled;
  if (pressed_) return SelectionState::Pressed;
  if (hovered_) return SelectionState::Highlighted;
  auto* es = engine().system<UiEventSystem>();
  if (es && es->selectedGameObject() == &gameObject()) return SelectionState::Selected;
  return SelectionState::Normal;
}

void Selectable::applyTransition() {
  // A control built before its picture finds the picture here.
  if (targetGraphic.empty())
    if (auto* own = gameObject().getComponent<Graphic>()) targetGraphic = Ref<Graphic>(own);
  Graphic* g = targetGraphic.live();
  if (!g) return;
  if (transition != SelectableTransition::ColorTint) {
    // Written on each call, so switching the transition to None also removes a tint left by
    // ColorTint.
    g->tint = Color::white();
    return;
  }
  Color c = colors.normalColor;
  switch (currentState()) {
    case SelectionState::Disabled: c = colors.disabledColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Normal: break;
  }
  g->tint = c * colors.colorMultiplier;
}

void Selectable::select() {
  if (auto* es = engine().system<UiEventSystem>()) es->setSelectedGameObject(&gameObject());
}

void Selectable::onDisable() {
  // Cleared here so that a press or hover does not outlast the disabling, even if no matching up
  // or exit event follows.
  pressed_ = false;
  hovered_ = false;
  if (Graphic* g = targetGraphic.live()) g->tint = Color::white();
}

void Selectable::onPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isInteractable()) return;
  pressed_ = true;
  select();
}

void Selectable::onPointerUp(PointerEventData& e) {
  // Interactability is not asked on release: a control turned off in mid-press must still drop its
  // press.
  if (e.button != PointerButton::Left) return;
  pressed_ = false;
}

void Selectable::onPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::onPointerExit(PointerEventData&) { hovered_ = false; }

}  // namespace hv
