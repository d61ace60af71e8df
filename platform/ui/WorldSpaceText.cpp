/*
 * Projects the anchor through the main camera and centres the label's box on the result.
 */
#include "platform/ui/WorldSpaceText.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"

namespace hv {

Vec3 WorldSpaceText::anchorPoint() const {
  if (GameObject* t = target.live()) return t->transform().position() + worldOffset;
  return worldPosition;
}

bool WorldSpaceText::screenPoint(Vec2& out) const {
  Camera* cam = Camera::main();
  if (!cam) return false;
  Vec3 s = cam->worldToScreenPoint(anchorPoint());
  // A depth of zero or less is not in front of the camera, so its x and y are unusable.
  if (s.z <= 0) return false;
  out = {s.x, s.y};
  return true;
}

UiRect WorldSpaceText::screenRect() const {
  Vec2 p;
  if (!screenPoint(p)) return {};
  UiFrame f = RectTransform::frameOf(gameObject());
  Vec2 size = f.valid() ? mulComponents(f.rectMax - f.rectMin, f.scale) : Vec2{100, 30};
  // A negative scale would give a negative size; the rectangle needs positive extents.
  if (size.x < 0) size.x = -size.x;
  if (size.y < 0) size.y = -size.y;
  return {p.x - size.x * 0.5f, p.y - size.y * 0.5f, size.x, size.y};
}

}  // namespace hv
