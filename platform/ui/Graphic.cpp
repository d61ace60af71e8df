/*
 * Holds what images and labels share: the screen rectangle, the pointer test, the final colour and
 * the common part of a draw command. Both hitTest and baseCommand go through the virtual
 * screenRect, so a subclass that narrows its rectangle changes what is drawn and what is hit
 * together.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"

namespace hv {

void Graphic::awake() { RectTransform::of(gameObject()); }

UiRect Graphic::screenRect() const {
  auto* rt = gameObject().getComponent<RectTransform>();
  return rt ? rt->screenRect() : UiRect{};
}

bool Graphic::hitTest(Vec2 p) const {
  UiRect r = screenRect();
  // An empty rectangle is never hit; without this the inclusive edges below would accept a point
  // lying exactly on it.
  if (r.w <= 0 || r.h <= 0) return false;
  return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

Color Graphic::drawColor(float groupAlpha) const {
  return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * groupAlpha};
}

UiDrawCmd Graphic::baseCommand(UiDrawKind kind, float groupAlpha, float screenHeight) const {
  UiDrawCmd c;
  c.kind = kind;
  c.rect = toTopLeft(screenRect(), screenHeight);
  c.color = drawColor(groupAlpha);
  // The renderer turns clockwise on a y-down screen; our angles turn counter-clockwise, y up.
  float z = transform().eulerAngles().z;
  // Brings the angle to the short way round: 350 becomes -10 and is sent as 10, while 90 is sent
  // as -90.
  if (z > 180.0f) z -= 360.0f;
  c.rotationDeg = -z;
  return c;
}

float Graphic::getProperty(std::string_view name) const {
  if (name == "color.r") return color.r;
  if (name == "color.g") return color.g;
  if (name == "color.b") return color.b;
  if (name == "color.a") return color.a;
  return 0.0f;
}

bool Graphic::setProperty(std::string_view name, float v) {
  if (name == "color.r") color.r = v;
  else if (name == "color.g") color.g = v;
  else if (name == "color.b") color.b = v;
  else if (name == "color.a") color.a = v;
  else return false;
  return true;
}

}  // namespace hv
