#pragma once
// The switchable passes of the renderer (screen-space ambient occlusion, motion blur) and the
// renderer choice per camera index.
#include <string>

#include "platform/core/System.h"

namespace hv {

struct RenderFeature {
  std::string name;
  bool active = true;
  float intensity = 1.0f;
  float radius = 0.5f;  // ambient occlusion: sample radius in metres
  bool isActive() const { return active; }
  void setActive(bool on) { active = on; }
};

class RenderPipeline : public System {
 public:
  explicit RenderPipeline(Engine& e) : System(e) {
    ambientOcclusion.name = "ScreenSpaceAmbientOcclusion";
    ambientOcclusion.intensity = 0.8f;
    motionBlur.name = "MotionBlur";
    motionBlur.intensity = 0.5f;
    // The blur follows the camera alone: it smears the followed player with the world, so it is
    // off until a setting asks for it.
    motionBlur.active = false;
  }
  static RenderPipeline& of(Engine& e);

  RenderFeature ambientOcclusion;
  RenderFeature motionBlur;
};

}  // namespace hv
