/*
 * Turns a screen size into the screen pixels that one canvas unit covers.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace hv {

float CanvasScaler::computeScaleFactor(Vec2 screen) const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor;
  // A zero size would divide by zero or feed log2 a zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float rx = screen.x / referenceResolution.x, ry = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(rx, ry);
    case ScreenMatchMode::Shrink: return std::max(rx, ry);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      float m = clamp01(matchWidthOrHeight);
      // Reference 800x600 on a 1600x600 screen at 0.5: ratios 2 and 1, logs 1 and 0, average 0.5,
      // factor about 1.41.
      float logAverage = lerpUnclamped(std::log2(rx), std::log2(ry), m);
      return std::pow(2.0f, logAverage);
    }
  }
}

}  // namespace hv
