#pragma once
// Drives the Camera on its object from the virtual cameras: the enabled one with the highest
// priority is live (the most recently enabled wins a tie). When the live camera changes the
// brain blends from where it was to the new camera over `defaultBlendTime` seconds, or cuts
// when that is 0. Switched off, it leaves the camera wherever it is, so a pose set by hand
// stays put.
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {

class Camera;

class CameraBrain : public Component {
 public:
  float defaultBlendTime = 2.0f;

  VirtualCamera* activeVirtualCamera() const { return live_.live(); }
  bool isBlending() const { return blendDuration_ > 0 && blendElapsed_ < blendDuration_; }
  const CameraState& output() const { return output_; }

  // Runs one brain update now (the frame loop calls it in the late update).
  void manualUpdate(float dt);

  void lateUpdate() override;
  void onEnable() override;

 private:
  VirtualCamera* choose() const;
  void apply(const CameraState& s);

  Ref<VirtualCamera> live_;
  bool hasOutput_ = false;
  CameraState output_;
  CameraState blendFrom_;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
};

}  // namespace hv
