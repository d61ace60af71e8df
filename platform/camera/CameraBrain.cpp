#include "platform/camera/CameraBrain.h"

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace hv {

void CameraBrain::onEnable() {
  // Coming back on, the brain takes up the live camera where it now is, without a blend; a
  // blend to another camera starts from wherever the camera was put meanwhile.
  blendDuration_ = 0;
  blendElapsed_ = 0;
  if (hasOutput_) {
    output_.position = transform().position();
    output_.rotation = transform().rotation();
    if (Camera* cam = gameObject().getComponent<Camera>()) output_.fieldOfView = cam->fieldOfView;
  }
}

VirtualCamera* CameraBrain::choose() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : VirtualCamera::liveCameras(engine()))
    if (!best || c->priority >= best->priority) best = c;  // later activations win ties
  return best;
}

void CameraBrain::lateUpdate() { manualUpdate(engine().time().deltaTime); }

void CameraBrain::manualUpdate(float dt) {
  VirtualCamera* next = choose();
  if (!next) return;
  VirtualCamera* current = live_.live();
  if (next != current) {
    // A camera that went away (destroyed, say) is still blended from where it left the view.
    if (!live_.empty() && hasOutput_ && defaultBlendTime > 0) {
      blendFrom_ = output_;
      blendDuration_ = defaultBlendTime;
      blendElapsed_ = 0;
    } else {
      blendDuration_ = 0;
    }
    live_ = Ref<VirtualCamera>(next);
  }
  next->updateState(dt);
  CameraState s = next->state();
  if (isBlending()) {
    blendElapsed_ += dt;
    float t = clamp01(blendElapsed_ / blendDuration_);
    float eased = t * t * (3 - 2 * t);
    s = CameraState::lerp(blendFrom_, s, eased);
    if (t >= 1) blendDuration_ = 0;
  }
  apply(s);
}

void CameraBrain::apply(const CameraState& s) {
  output_ = s;
  hasOutput_ = true;
  transform().setPositionAndRotation(s.position, s.rotation);
  if (Camera* cam = gameObject().getComponent<Camera>()) {
    cam->fieldOfView = s.fieldOfView;
    cam->nearClipPlane = s.nearClipPlane;
    cam->farClipPlane = s.farClipPlane;
  }
}

}  // namespace hv
