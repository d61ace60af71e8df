#pragma once
// The root of an interface tree. Overlay canvases cover the screen; world-space canvases are
// flat rectangles in the scene seen through the main camera. Root canvases are drawn in
// ascending sorting order, equal orders in hierarchy order; a canvas below another canvas is
// part of its parent's tree (laid out in it), unless it overrides the sorting: then its branch
// is drawn, and hit, by its own sorting order (open dropdown lists, pop-ups over everything).
#include "platform/core/Component.h"
#include "platform/ui/RectTransform.h"

namespace hv {

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;  // for a canvas below another

  void awake() override;

  bool isRootCanvas() const;
  // Root canvases and nested ones that override the sorting are drawn on their own.
  bool drawnOnItsOwn() const { return overrideSorting || isRootCanvas(); }
  Canvas* rootCanvas();
  // From the CanvasScaler of this object, 1 without one (world-space canvases: always 1).
  float scaleFactor() const;
  static Vec2 screenSize();
  UiFrame rootFrame();
  // A point of the canvas space on the screen (bottom left origin); false when it is behind
  // the main camera or there is no main camera for a world-space canvas.
  bool canvasToScreen(Vec2 canvasPoint, Vec2& screen) const;
};

}  // namespace hv
