#pragma once
// Keeps a virtual camera on the same object out of walls: a sphere swept from the camera's
// target toward the camera stops at the first solid collider on `collideAgainst`, and the camera
// is pulled in to there.
#include "platform/core/Component.h"
#include "platform/physics/Layers.h"

namespace hv {

class VirtualCamera;
struct CameraState;

class CameraCollider : public Component {
 public:
  LayerMask collideAgainst = LayerMask::ofLayer(Layers::kStructure);
  float radius = 0.2f;                      // of the camera's sphere
  float minimumDistanceFromTarget = 0.1f;

  // Whether the last adjustment pulled the camera in.
  bool isObstructed() const { return obstructed_; }

  void adjust(const VirtualCamera& cam, CameraState& state);

 private:
  bool obstructed_ = false;
};

}  // namespace hv
