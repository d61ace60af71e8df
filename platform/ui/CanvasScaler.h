#pragma once
// How big one canvas unit is on the screen. Scaling with the screen size keeps a layout made
// for the reference resolution in proportion on any screen, matching the width, the height or
// a blend of the two (logarithmically, so a screen twice as wide and half as high is neutral
// at an even blend).
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

enum class CanvasScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  Vec2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;  // 0 width, 1 height

  float computeScaleFactor(Vec2 screen) const;
};

}  // namespace hv
