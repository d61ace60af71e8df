#pragma once
// Something an interface element draws: the base of images and text labels. It is a raycast
// target (what pointers hit) unless raycastTarget is off.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAnimatable.h"
#include "platform/ui/UiDrawList.h"

namespace hv {

class Graphic : public Component, public UiAnimatable {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  // Multiplied into the colour by the control whose target this graphic is (its transition
  // colours); reset to white when no control drives it.
  Color tint = Color::white();

  void awake() override;
  RectTransform& rectTransform() { return RectTransform::of(gameObject()); }

  // Where it is drawn, bottom left origin.
  virtual UiRect screenRect() const;
  bool hitTest(Vec2 screenPoint) const;
  // The colour sent to the renderer: colour times tint, alpha also times the canvas groups'.
  Color drawColor(float groupAlpha) const;
  // Appends this graphic's commands, converting to the draw list's top left origin.
  virtual void emit(UiDrawList& out, float groupAlpha, float screenHeight) const = 0;

  // "color.r", "color.g", "color.b", "color.a".
  float getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, float value) override;

 protected:
  UiDrawCmd baseCommand(UiDrawKind kind, float groupAlpha, float screenHeight) const;
  static UiRect toTopLeft(const UiRect& r, float screenHeight) { return {r.x, screenHeight - (r.y + r.h), r.w, r.h}; }
};

}  // namespace hv
