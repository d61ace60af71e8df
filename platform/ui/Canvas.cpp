/*
 * Works out a canvas's place in the hierarchy, its scale and the frame its children are laid out
 * in. An overlay canvas takes its size from the screen and the scaler; other modes use the
 * RectTransform and need the main camera to reach screen pixels.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/UiComponentKind.h"

namespace hv {

void Canvas::awake() { RectTransform::of(gameObject()); }

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (UiComponentKind::first<Canvas>(t->gameObject(), UiComponentKind::kCanvas)) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = UiComponentKind::first<Canvas>(t->gameObject(), UiComponentKind::kCanvas)) root = c;
  // The walk doesn't stop at the first hit, so the topmost canvas wins.
  return root;
}

float Canvas::scaleFactor() const {
  if (renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
  auto* scaler = gameObject().getComponent<CanvasScaler>();
  if (!scaler || !scaler->enabled()) return 1.0f;
  float s = scaler->computeScaleFactor(screenSize());
  // Zero, negative and NaN factors fall back to 1, which keeps rootFrame's division valid.
  return s > 0 ? s : 1.0f;
}

Vec2 Canvas::screenSize() {
  return {static_cast<float>(Camera::screenWidth()), static_cast<float>(Camera::screenHeight())};
}

UiFrame Canvas::rootFrame() {
  UiFrame f;
  f.canvas = this;
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    float sf = scaleFactor();
    Vec2 screen = screenSize();
    // A 1920 by 1080 screen at factor 1.5 gives 1280 by 720 units, running from -640 to 640
    // across.
    Vec2 size = screen / sf;
    f.origin = screen * 0.5f;
    f.scale = {sf, sf};
    f.rectMin = size * -0.5f;
    f.rectMax = size * 0.5f;
    return f;
  }
  Vec2 size{100, 100}, pivot{0.5f, 0.5f};
  if (auto* rt = gameObject().getComponent<RectTransform>()) {
    size = rt->sizeDelta;
    pivot = rt->pivot;
  }
  f.origin = {};
  f.scale = {1, 1};
  // The pivot sits at the origin: width 100 with pivot 0.25 spans -25 to 75.
  f.rectMin = mulComponents(size, pivot) * -1.0f;
  f.rectMax = mulComponents(size, Vec2{1, 1} - pivot);
  return f;
}

bool Canvas::canvasToScreen(Vec2 p, Vec2& screen) const {
  if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
    screen = p;
    return true;
  }
  Camera* cam = Camera::main();
  if (!cam) return false;
  Vec3 world = transform().transformPoint({p.x, p.y, 0});
  Vec3 s = cam->worldToScreenPoint(world);
  // Points level with or behind the camera have no screen position; the output is left untouched.
  if (s.z <= 0) return false;
  screen = {s.x, s.y};
  return true;
}

}  // namespace hv
