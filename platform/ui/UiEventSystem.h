#pragma once
// Routes pointers to the interface. Each frame (early, before the updates) it reads the
// pointer state the backend left in pointerInput() and sends enter, exit, down, up, click and
// drag events to the top-most raycast target under each pointer (the mouse is pointer -1,
// each finger its own id), bubbling up to the first object that handles the event. It owns the
// selection (the focused input field) and the cursor flags the backend applies.
#include <map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/System.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiPointerInput.h"

namespace hv {

class GameObject;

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

  UiPointerInput input_;
  UiTextInput text_;
  std::map<int, PointerState> pointers_;
  Ref<GameObject> selected_;
  bool selecting_ = false;
  bool cursorVisible_ = true;
  bool cursorLocked_ = false;
};

}  // namespace hv
