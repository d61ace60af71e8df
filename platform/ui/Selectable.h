#pragma once
// The base of every control the player can press: its interactable flag (combined with the
// canvas groups above it), its hover and press state and the colours that show them on its
// target graphic. Keyboard and gamepad navigation reach it through the event system: a move,
// a submit or a cancel while it is the selection.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiNavigationInput.h"

namespace hv {

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
enum class SelectableTransition { None, ColorTint };

struct ColorBlock {
  Color normalColor{1, 1, 1, 1};
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  SelectableTransition transition = SelectableTransition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // the graphic on the same object when left empty

  bool interactable() const { return interactable_; }
  void setInteractable(bool v) { interactable_ = v; }
  // Its own flag and every canvas group above it.
  bool isInteractable() const;
  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }
  SelectionState currentState() const;
  // Puts the state's colour on the target graphic (the interface does this every frame).
  void applyTransition();

  // Made the event system's selection / no longer it.
  virtual void onSelect() {}
  virtual void onDeselect() {}
  void select();

  // Submit pressed while this is the selection: what a click would do.
  virtual void onSubmitPressed() {}
  // A move while this is the selection; true when the control used it itself (a slider's
  // value, an open list's highlight), so the selection stays.
  virtual bool onMovePressed(MoveDirection) { return false; }
  // Cancel while this is the selection; true when the control had something to close.
  virtual bool onCancelPressed() { return false; }

  void awake() override;
  void onDisable() override;
  void onPointerDown(PointerEventData& e) override;
  void onPointerUp(PointerEventData& e) override;
  void onPointerEnter(PointerEventData& e) override;
  void onPointerExit(PointerEventData& e) override;

 protected:
  bool interactable_ = true;
  bool pressed_ = false;
  bool hovered_ = false;

 private:
  mutable CanvasGroupChain groups_;  // asked every frame, by the colour transition
};

}  // namespace hv
