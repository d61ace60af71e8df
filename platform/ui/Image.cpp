/*
 * Draws a sprite or a plain rectangle, fitting it to the picture's proportions when asked, and
 * adds the fill amount to the properties a clip can drive.
 */
#include "platform/ui/Image.h"

namespace hv {

UiRect Image::screenRect() const {
  UiRect r = Graphic::screenRect();
  if (!preserveAspect || spriteAspect <= 0 || r.w <= 0 || r.h <= 0) return r;
  // Fit inside the rectangle, centred.
  float w = r.w, h = r.w / spriteAspect;
  // Full width is tried first. In a 200x50 rectangle an aspect of 2 would need a height of 100, so
  // the height becomes 50, the width 100, and 50 is left free on each side.
  if (h > r.h) {
    h = r.h;
    w = r.h * spriteAspect;
  }
  return {r.x + (r.w - w) * 0.5f, r.y + (r.h - h) * 0.5f, w, h};
}

void Image::emit(UiDrawList& out, float groupAlpha, float screenHeight) const {
  UiDrawCmd c = baseCommand(sprite.empty() ? UiDrawKind::Rect : UiDrawKind::Image, groupAlpha, screenHeight);
  c.sprite = sprite;
  if (type == ImageType::Filled) {
    c.fill = fillMethod;
    c.fillAmount = fillAmount_;
    c.fillOrigin = fillOrigin;
  }
  out.cmds.push_back(std::move(c));
}

float Image::getProperty(std::string_view name) const {
  if (name == "fillAmount") return fillAmount_;
  return Graphic::getProperty(name);
}

bool Image::setProperty(std::string_view name, float value) {
  if (name == "fillAmount") {
    setFillAmount(value);
    return true;
  }
  return Graphic::setProperty(name, value);
}

}  // namespace hv
