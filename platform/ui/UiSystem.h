#pragma once
// Lays out the interface and hands it to the renderer. Every frame, after the late updates, it
// walks the active root canvases back to front (sorting order, then hierarchy order) and each
// canvas depth first, and writes the draw list: one or more commands per enabled graphic, its
// alpha multiplied by the canvas groups above it. Pointer raycasts walk the same order from
// the front. A selection made with the keyboard or a gamepad gets an outline over everything,
// so the player sees where the next submit lands.
#include <vector>

#include "platform/core/System.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDrawList.h"

namespace hv {

class Canvas;
class Graphic;
class GameObject;

class UiSystem : public System {
 public:
  explicit UiSystem(Engine& e) : System(e) {}

  struct DrawnGraphic {
    Graphic* graphic;
    float alpha;  // of the canvas groups above it
  };
  // A drawn graphic with the frame of its object, worked out on the way down from its canvas.
  struct Placed {
    Graphic* graphic;
    float alpha;
    UiFrame frame;
  };

  // The draw list of the last frame (top left origin), for the window renderer. Nothing needs
  // it until someone asks (a run without a window never does), so a frame only builds it once
  // it has been asked for: the first ask builds it from what the last frame left, and every
  // frame from then on builds it at its end.
  const UiDrawList& drawList() const;
  // Brings the controls' colours up to date and builds the draw list now (the frame does it
  // in postLateUpdate).
  void rebuild();

  // Root canvases and nested ones that override the sorting, back to front.
  std::vector<Canvas*> rootCanvasesInOrder() const;
  // Every active, enabled graphic, back to front.
  std::vector<DrawnGraphic> graphicsInOrder() const;
  // The object of the top-most raycast target under a screen point (bottom left origin) whose
  // canvas groups let raycasts through; null over empty screen.
  GameObject* raycast(Vec2 screen) const;
  // All of them, front to back.
  std::vector<GameObject*> raycastAll(Vec2 screen) const;

  // The outline: four bars this wide just outside the selected control's rectangle.
  float selectionOutlineWidth = 3.0f;
  Color selectionOutlineColor{1.0f, 0.78f, 0.1f, 1.0f};

  void postLateUpdate() override;

 private:
  // Every active, enabled graphic, back to front, in one walk per canvas that reads each
  // object's components once and carries the frames and the canvas groups down the tree.
  void collect(std::vector<Placed>& out) const;

  void applyTransitions();
  void buildDrawList();

  UiDrawList drawList_;
  std::vector<Placed> placed_;  // this frame's, kept for its capacity
  mutable bool drawListAsked_ = false;
  mutable bool drawListBehind_ = false;  // a frame ended without building it
};

}  // namespace hv
