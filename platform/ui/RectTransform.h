#pragma once
// The rectangle of an interface element: anchors in its parent's rectangle, a pivot, a size and
// a position. The anchored position is stored in the object's Transform (local position x, y),
// so whatever moves the Transform (a clip, a script) moves the element; the Transform's local
// scale scales the element and its children around its pivot, and its rotation about z is
// handed to the renderer.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

namespace hv {

class Canvas;

inline Vec2 mulComponents(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

// Where an element sits: a point p in the element's own units (relative to its pivot) is at
// origin + scale * p in the space of its root canvas (screen pixels, bottom left origin, for an
// overlay canvas; the canvas object's local plane for a world-space one).
struct UiFrame {
  Canvas* canvas = nullptr;
  Vec2 origin;
  Vec2 scale{1, 1};
  Vec2 rectMin, rectMax;  // own units, relative to the pivot
  bool valid() const { return canvas != nullptr; }
  Vec2 toCanvas(Vec2 p) const { return origin + mulComponents(scale, p); }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};

  Vec2 anchoredPosition() const;
  void setAnchoredPosition(Vec2 p);
  void setAnchors(Vec2 min, Vec2 max) { anchorMin = min; anchorMax = max; }
  // Fills the parent: anchors at the corners, no size difference, no offset.
  void stretchToParent();
  // Anchors and pivot together at one point of the parent, with a fixed size.
  void anchorAt(Vec2 anchorAndPivot, Vec2 size, Vec2 position = {});

  // Width and height in the element's own units.
  Vec2 rectSize() const;
  // In screen pixels, bottom left origin, y up. Empty (w = h = 0) when the element is not under
  // a canvas, or is behind the camera on a world-space canvas.
  UiRect screenRect() const;
  bool containsScreenPoint(Vec2 screen) const;
  // A screen point in the element's own units, relative to its pivot (overlay canvases; a
  // world-space canvas answers through its bounding rectangle on screen).
  Vec2 screenToLocal(Vec2 screen) const;
  Canvas* canvas() const;
  // Where the pivot is on screen (bottom left origin), and moving the element so that it is
  // at a screen point (a prompt over a target), whatever the anchors and the canvas scale.
  Vec2 screenPosition() const;
  void setScreenPosition(Vec2 screen);

  // Placement of any object below a canvas; an object without a RectTransform takes its
  // parent's rectangle. Invalid when there is no canvas above it.
  static UiFrame frameOf(const GameObject& g);
  // One step of frameOf: the placement of g inside its parent's (valid) frame, from g's own
  // RectTransform (null: g takes its parent's rectangle).
  static UiFrame placedIn(const UiFrame& parent, const GameObject& g, const RectTransform* rt);

  // While one is alive, frameOf answers for that object with the frame given, which the
  // interface's walk worked out from its canvas down through placedIn, the same steps frameOf
  // takes up the parents. The walk knows the frame of every element it passes, so the
  // graphic it is drawing does not work its own out again for each rectangle it asks for.
  class KnownFrame {
   public:
    KnownFrame(const GameObject& g, const UiFrame& f);
    ~KnownFrame();
    KnownFrame(const KnownFrame&) = delete;
    KnownFrame& operator=(const KnownFrame&) = delete;

   private:
    const GameObject* prevObject_;
    UiFrame prevFrame_;
  };
  // The object's RectTransform, added when it has none.
  static RectTransform& of(GameObject& g);
};

}  // namespace hv
