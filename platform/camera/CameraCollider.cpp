#include "platform/camera/CameraCollider.h"

#include <algorithm>

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace hv {

void CameraCollider::adjust(const VirtualCamera& cam, CameraState& state) {
  obstructed_ = false;
  Transform* target = cam.lookAt() ? cam.lookAt() : cam.follow();
  PhysicsWorld* world = engine().system<PhysicsWorld>();
  if (!target || !world) return;
  Vec3 from = target->position();
  Vec3 d = state.position - from;
  float dist = d.length();
  if (dist < 1e-4f) return;
  RaycastHit hit;
  if (!world->sphereCast(from, radius, d / dist, &hit, dist, collideAgainst, QueryTriggerInteraction::Ignore)) return;
  obstructed_ = true;
  state.position = from + d / dist * std::max(hit.distance, std::min(minimumDistanceFromTarget, dist));
}

}  // namespace hv
