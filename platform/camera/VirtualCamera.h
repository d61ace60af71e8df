#pragma once
// A camera pose the CameraBrain can show: where it sits, where it looks and its lens. It does
// not draw; the brain on the real camera takes the pose of the enabled virtual camera with the
// highest priority and blends to a new one when that changes.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {

struct CameraState {
  Vec3 position;
  Quat rotation;
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000.0f;
  static CameraState lerp(const CameraState& a, const CameraState& b, float t);
};

class VirtualCamera : public Component {
 public:
  int priority = 10;
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.1f;
  float farClipPlane = 1000.0f;
  // Kept at this offset in the follow target's frame (only with a follow target).
  Vec3 followOffset;

  Transform* follow() const;
  Transform* lookAt() const;
  void setFollow(Transform* t);
  void setLookAt(Transform* t);

  // Works out this frame's pose and puts the camera's own object there. Called by the brain
  // while the camera is live or blending.
  void updateState(float dt);
  const CameraState& state() const { return state_; }

  // Enabled, active cameras of an engine, in the order they were last enabled.
  static std::vector<VirtualCamera*> liveCameras(const Engine& e);
  std::uint64_t activationOrder() const { return activation_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  // The pose before extensions (the collider) act on it.
  virtual CameraState computeState(float dt);
  CameraState lens(const Vec3& position, const Quat& rotation) const;
  // Where the aim points: the look-at target, else the follow target.
  Transform* aimTarget() const;

 private:
  Ref<GameObject> follow_;
  Ref<GameObject> lookAt_;
  CameraState state_;
  std::uint64_t activation_ = 0;
};

}  // namespace hv
