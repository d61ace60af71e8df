#pragma once
// A directional light (the sun or the room's lamp light): colour, intensity and shadows. The
// renderer lights the scene with the brightest enabled directional light and casts its shadow
// map when shadows are on for the light and for the quality level.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.96f, 0.88f, 1.0f};
  float intensity = 1.0f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 0.8f;
  float range = 10.0f;  // point lights

  // The brightest enabled directional light of the running engine, or null.
  static Light* mainDirectional();
};

}  // namespace hv
