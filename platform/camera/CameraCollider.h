#pragma once
// Keeps a virtual camera on the same object out of walls: a sphere swept from the camera's
// target toward the camera stops at the first solid collider on `collideAgainst`, and the camera
// is pulled in to there, however close to the target that brings it (what stands between the
// camera and the target then is the target's own business: see NearCameraHider).
#include "platform/core/Component.h"
#include "platform/physics/Layers.h"

namespace hv {

class VirtualCamera;
struct CameraState;

class CameraCollider : public Component {
 public:
  LayerMask collideAgainst = LayerMask::ofLayer(Layers::kStructure);
  // Of the camera's sphere: wider than the reach of the camera's near plane, so the near
  // plane never cuts into a wall.
  float radius = 0.2f;

  // Whether the last adjustment pulled the camera in.
  bool isObstructed() const { return obstructed_; }

  void adjust(const VirtualCamera& cam, CameraState& state);

 private:
  bool obstructed_ = false;
};

}  // namespace hv
