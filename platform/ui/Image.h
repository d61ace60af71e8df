#pragma once
// A picture (by resource path) or, without one, a plain rectangle of its colour. A filled image
// shows only the part given by its fill amount, for bars and hold indicators.
#include <string>

#include "platform/ui/Graphic.h"

namespace hv {

enum class ImageType { Simple = 0, Filled = 3 };

class Image : public Graphic {
 public:
  std::string sprite;  // resource path, empty for a plain rectangle
  ImageType type = ImageType::Simple;
  UiFillMethod fillMethod = UiFillMethod::Horizontal;
  int fillOrigin = 0;
  bool preserveAspect = false;
  // Width over height of the picture, known to whoever loads it; 0 when unknown (then the
  // picture fills the rectangle even with preserveAspect).
  float spriteAspect = 0.0f;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float f) { fillAmount_ = clamp01(f); }

  UiRect screenRect() const override;
  void emit(UiDrawList& out, float groupAlpha, float screenHeight) const override;

  // Adds "fillAmount" to the colour channels.
  float getProperty(std::string_view name) const override;
  bool setProperty(std::string_view name, float value) override;

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace hv
