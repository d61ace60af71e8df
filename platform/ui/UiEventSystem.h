#pragma once
// Routes pointers to the interface. Each frame (early, before the updates) it reads the
// pointer state the backend left in pointerInput() and sends enter, exit, down, up, click and
// drag events to the top-most raycast target under each pointer (the mouse is pointer -1,
// each finger its own id), bubbling up to the first object that handles the event. It owns the
// selection (the focused input field) and the cursor flags the backend applies.
//
// The keyboard and gamepads navigate the interface too (see UiNavigationInput for the keys and
// UiNavigation for which control a move picks), but only while the interface has the player's
// attention, so play keeps its arrows, Space, Enter and face buttons:
//   - the time scale is 0 (every modal window of the game stops time), or the cursor is
//     visible and not locked (menus; looking around hides and holds it), and
//   - at least one control is a candidate: shown, interactable and not under a window that
//     blocks raycasts.
// A direction held while the interface had no attention does not repeat once it has; it must
// be pressed again. With nothing selected the first move, tab or submit selects the top left-most
// candidate and does nothing else. A move goes to the selected control first (a slider's value,
// an open list) and otherwise picks the nearest candidate that way; submit acts on the selection
// (a click for buttons and toggles, opening or picking for lists, focus for text fields); cancel
// closes what the selection has open. While a text field is focused the keys are its own; a
// gamepad still navigates. A selection that is destroyed, hidden, disabled or no longer
// interactable is dropped at the start of the next frame. A selection made by navigation is
// outlined on screen; a pointer press takes the outline away.
#include <map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/System.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiNavigationInput.h"
#include "platform/ui/UiPointerInput.h"

namespace hv {

class GameObject;
class Selectable;

class UiEventSystem : public System {
 public:
  explicit UiEventSystem(Engine& e) : System(e) {}

  // Filled by the backend before each frame; pointer state persists, typed text is consumed.
  UiPointerInput& pointerInput() { return input_; }
  UiTextInput& textInput() { return text_; }

  // Pointer ids from here on belong to scripted drivers: the backend's frame leaves them alone.
  static constexpr int kFirstDriverPointer = 1000;

  // Pixels a pressed pointer must move before a drag begins.
  float dragThreshold = 10.0f;

  // One pointer's state now, in screen pixels with the origin at the bottom left. Touch
  // pointers (hover false) enter on press and exit on release; the mouse hovers.
  void processPointer(int pointerId, Vec2 screen, bool down, bool hover);
  // Forgets a pointer that is no longer there, releasing it first when it was down.
  void removePointer(int pointerId);
  bool isPointerOverGameObject(int pointerId = PointerEventData::kMousePointerId) const;
  // A pointer's latest event data (its delta is this frame's movement); null once it is gone.
  // Keep the id, not the pointer: a lifted finger's data is let go.
  const PointerEventData* pointer(int pointerId) const;
  // The object under a pointer after its last processing.
  GameObject* pointerTarget(int pointerId) const;

  GameObject* selectedGameObject() const { return selected_.live(); }
  void setSelectedGameObject(GameObject* g);
  // True while a selection change is telling the old and new selection; a change asked for then
  // is ignored.
  bool alreadySelecting() const { return selecting_; }

  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool v) { cursorVisible_ = v; }
  bool cursorLocked() const { return cursorLocked_; }
  void setCursorLocked(bool v) { cursorLocked_ = v; }
  // On a desktop the mouse looks around during play and points at the interface when it asks
  // for it. With this on, each frame starts by showing and freeing the cursor while time stands
  // still or a control can be pressed, and by hiding and locking it (relative mouse) otherwise.
  // Off, the cursor flags stay as scripts set them.
  bool autoCursor = false;

  // ---- keyboard and gamepad ------------------------------------------------------------------
  // Off: the devices never navigate (scripts may still call navigate()).
  bool sendNavigationEvents = true;
  UiNavigationInput& navigationInput() { return navInput_; }
  // The first half of the gate: time stopped, or the cursor free.
  bool interfaceHasAttention() const;
  // True while the selection was made by the keyboard or a gamepad.
  bool selectionFromNavigation() const { return byNavigation_ && selected_.live(); }
  // The selection the interface outlines, or null.
  Selectable* highlightedSelectable() const;
  // What one frame's commands do when the gate is open; false when there was no candidate
  // to act on. The frame calls it with what the devices said.
  bool navigate(const UiNavigationCommands& c);

  void earlyUpdate() override;

 private:
  struct PointerState {
    PointerEventData data;
    bool down = false;
    bool known = false;
    Vec2 lastPosition;
    Ref<GameObject> press, click, drag, target;
    std::vector<Ref<GameObject>> hovered;  // the object under the pointer and its parents
  };
  void updateHover(PointerState& st, GameObject* target);
  void press(PointerState& st, GameObject* hit);
  void release(PointerState& st, GameObject* hit);
  void selectByNavigation(Selectable* s);
  void dropSelectionNoLongerShown();
  bool focusedFieldSelected() const;

  UiPointerInput input_;
  UiTextInput text_;
  std::map<int, PointerState> pointers_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  bool byNavigation_ = false;
  UiNavigationInput navInput_;
  bool cursorVisible_ = true;
  bool cursorLocked_ = false;
};

}  // namespace hv
