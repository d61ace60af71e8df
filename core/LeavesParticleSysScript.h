#pragma once
// Falling leaves that stop emitting far from the camera. The distance is checked once a second
// (every target-frame-rate frames); without a frame-rate target, every frame.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class Camera;
class LodGroup;
class ParticleSystem;
}  // namespace hv

class LeavesParticleSysScript : public hv::Component {
 public:
  hv::Ref<hv::Camera> mainCam;
  hv::Ref<hv::LodGroup> lodGroup;
  hv::Ref<hv::ParticleSystem> ps;
  int stopEmittingAtLOD = 1;
  int targetFPS = 60;
  bool initialized = false;

  void onEnable() override;
  void update() override;
  // The level the camera's distance gives: 1 beyond the first level's reach, else 0.
  int CurrentLod() const;
};
