/*
 * Works out where an interface element lies by climbing from the object to its root canvas and
 * applying one placement step per level on the way back down. frameOf makes the climb and placedIn
 * takes the step; the size, hit and screen queries start from the resulting frame, and the canvas
 * turns it into pixels. No frame is kept here between calls except the one a KnownFrame lends, so
 * a changed anchor, size or Transform shows in the next query.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiComponentKind.h"

namespace hv {

Vec2 RectTransform::anchoredPosition() const {
  Vec3 p = transform().localPosition();
  return {p.x, p.y};
}

void RectTransform::setAnchoredPosition(Vec2 p) {
  Vec3 cur = transform().localPosition();
  // The local z is written back as it was, since an anchored position has no say in depth.
  transform().setLocalPosition({p.x, p.y, cur.z});
}

void RectTransform::stretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  setAnchoredPosition({0, 0});
}

void RectTransform::anchorAt(Vec2 anchorAndPivot, Vec2 size, Vec2 position) {
  anchorMin = anchorMax = pivot = anchorAndPivot;
  sizeDelta = size;
  setAnchoredPosition(position);
}

Vec2 RectTransform::rectSize() const {
  UiFrame f = frameOf(gameObject());
  // With no canvas above there is no parent rectangle to stretch against, so sizeDelta stands in.
  // The two agree only when the anchors coincide.
  if (!f.valid()) return sizeDelta;
  return f.rectMax - f.rectMin;
}

namespace {

// Only the interface's own walk sets it, on the thread that runs the frame.
thread_local const GameObject* knownObject = nullptr;
thread_local UiFrame knownFrame;

}  // namespace

// Saves what was lent before, so scopes nest as long as they end in reverse order on the same
// thread. Only the address of g is kept, so g has to outlive the scope.
RectTransform::KnownFrame::KnownFrame(const GameObject& g, const UiFrame& f) : prevObject_(knownObject), prevFrame_(knownFrame) {
  knownObject = &g;
  knownFrame = f;
}

RectTransform::KnownFrame::~KnownFrame() {
  knownObject = prevObject_;
  knownFrame = prevFrame_;
}

UiFrame RectTransform::frameOf(const GameObject& g) {
  // The recursion passes here too, so a child of the known object ends its climb at this line.
  // Changes to that object's anchors are not seen until the scope ends.
  if (knownObject == &g) return knownFrame;
  auto* canvas = UiComponentKind::first<Canvas>(g, UiComponentKind::kCanvas);
  // A canvas that is not a root falls through and is placed like any other element.
  if (canvas && canvas->isRootCanvas()) return canvas->rootFrame();
  Transform* parent = g.transform().parent();
  if (!parent) return {};
  UiFrame pf = frameOf(parent->gameObject());
  if (!pf.valid()) return pf;
  return placedIn(pf, g, UiComponentKind::first<RectTransform>(g, UiComponentKind::kRectTransform));
}

// Example: a parent rectangle from (-100, -50) to (100, 50), anchors (0, 0) and (1, 0), sizeDelta
// (-20, 30), pivot (0.5, 0) and position (0, 10). The span is (200, 0), the size (180, 30) and the
// pivot point (0, -40) in parent units; the own rectangle runs from (-90, 0) to (90, 30).
UiFrame RectTransform::placedIn(const UiFrame& pf, const GameObject& g, const RectTransform* rt) {
  if (!rt) return pf;
  Vec2 psize = pf.rectMax - pf.rectMin;
  Vec2 aMin = pf.rectMin + mulComponents(psize, rt->anchorMin);
  Vec2 aMax = pf.rectMin + mulComponents(psize, rt->anchorMax);
  Vec2 span = aMax - aMin;
  Vec2 size = span + rt->sizeDelta;
  Vec2 pivotPoint = aMin + mulComponents(span, rt->pivot) + rt->anchoredPosition();
  Vec3 ls = g.transform().localScale();

  UiFrame f;
  f.canvas = pf.canvas;
  f.origin = pf.toCanvas(pivotPoint);
  // Scales multiply down the chain, while rectMin and rectMax stay in unscaled own units.
  f.scale = mulComponents(pf.scale, {ls.x, ls.y});
  f.rectMin = mulComponents(size, rt->pivot) * -1.0f;
  f.rectMax = mulComponents(size, Vec2{1, 1} - rt->pivot);
  return f;
}

UiRect RectTransform::screenRect() const {
  UiFrame f = frameOf(gameObject());
  if (!f.valid()) return {};
  Vec2 corners[4] = {{f.rectMin.x, f.rectMin.y}, {f.rectMax.x, f.rectMin.y}, {f.rectMin.x, f.rectMax.y}, {f.rectMax.x, f.rectMax.y}};
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 c : corners) {
    Vec2 s;
    // One corner the canvas cannot map empties the whole result, rather than leaving bounds made
    // from the other corners.
    if (!f.canvas->canvasToScreen(f.toCanvas(c), s)) return {};
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x);
    y1 = std::max(y1, s.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsScreenPoint(Vec2 p) const {
  UiRect r = screenRect();
  // Without this test the empty rectangle would contain the point (0, 0), because the comparisons
  // below include the edges.
  if (r.w <= 0 || r.h <= 0) return false;
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

Vec2 RectTransform::screenToLocal(Vec2 screen) const {
  UiFrame f = frameOf(gameObject());
  if (!f.valid()) return {};
  if (f.canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    Vec2 d = screen - f.origin;
    return {f.scale.x != 0 ? d.x / f.scale.x : 0, f.scale.y != 0 ? d.y / f.scale.y : 0};
  }
  // Through the rectangle's bounds on screen: exact for a canvas facing the camera.
  UiRect r = screenRect();
  if (r.w <= 0 || r.h <= 0) return {};
  float u = (screen.x - r.x) / r.w, v = (screen.y - r.y) / r.h;
  return {f.rectMin.x + (f.rectMax.x - f.rectMin.x) * u, f.rectMin.y + (f.rectMax.y - f.rectMin.y) * v};
}

Canvas* RectTransform::canvas() const {
  UiFrame f = frameOf(gameObject());
  return f.canvas;
}

Vec2 RectTransform::screenPosition() const {
  UiFrame f = frameOf(gameObject());
  Vec2 s;
  if (!f.valid() || !f.canvas->canvasToScreen(f.origin, s)) return {};
  return s;
}

void RectTransform::setScreenPosition(Vec2 screen) {
  Transform* parent = transform().parent();
  if (!parent) return;
  UiFrame pf = frameOf(parent->gameObject());
  // Only an overlay canvas maps screen points straight back into its space.
  if (!pf.valid() || pf.canvas->renderMode != CanvasRenderMode::ScreenSpaceOverlay || pf.scale.x == 0 || pf.scale.y == 0) return;
  // Runs placedIn backwards: the point goes into parent units, then the anchor point is taken off.
  // On one axis, with parent origin 960, scale 2, rectangle -480 to 480 and both anchors 0, screen
  // 100 becomes -430 and the anchored position 50.
  Vec2 d = screen - pf.origin;
  Vec2 pivotPoint{d.x / pf.scale.x, d.y / pf.scale.y};
  Vec2 psize = pf.rectMax - pf.rectMin;
  Vec2 aMin = pf.rectMin + mulComponents(psize, anchorMin);
  Vec2 span = mulComponents(psize, anchorMax - anchorMin);
  setAnchoredPosition(pivotPoint - (aMin + mulComponents(span, pivot)));
}

RectTransform& RectTransform::of(GameObject& g) {
  if (auto* rt = g.getComponent<RectTransform>()) return *rt;
  return *g.addComponent<RectTransform>();
}

}  // namespace hv
