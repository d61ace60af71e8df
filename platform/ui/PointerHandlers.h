#pragma once
// Pointer events and the interfaces a component implements to receive them. An event goes to
// the top-most raycast target under the pointer and bubbles up its parents to the first object
// with a component that handles it.
#include "platform/core/Math.h"

namespace hv {

class GameObject;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  static constexpr int kMousePointerId = -1;
  int pointerId = kMousePointerId;  // the mouse is -1, touches carry their finger id
  PointerButton button = PointerButton::Left;
  // Screen pixels with the origin at the bottom left, y up (the frame of RectTransform::screenRect
  // and Camera::worldToScreenPoint).
  Vec2 position;
  Vec2 delta;  // movement since the previous frame
  Vec2 pressPosition;
  GameObject* pointerEnter = nullptr;    // the raycast target under the pointer
  GameObject* pointerPress = nullptr;    // the object that took the press
  GameObject* pointerDrag = nullptr;     // the object being dragged
  GameObject* pointerCurrentRaycast = nullptr;
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(PointerEventData& e) = 0;
};
class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void onPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void onPointerExit(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onBeginDrag(PointerEventData& e) {}
  virtual void onDrag(PointerEventData& e) = 0;
  virtual void onEndDrag(PointerEventData& e) {}
};

}  // namespace hv
