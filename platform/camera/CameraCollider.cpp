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
  const Vec3 from = target->position();
  const Vec3 d = state.position - from;
  const float dist = d.length();
  if (dist < 1e-4f) return;
  const Vec3 dir = d / dist;
  constexpr auto kSolidOnly = QueryTriggerInteraction::Ignore;
  RaycastHit hit;
  float reach = dist;
  if (world->checkSphere(from, radius, collideAgainst, kSolidOnly)) {
    // The target itself stands closer to a wall than the camera's sphere is wide, so a swept
    // sphere would start inside the wall and find nothing: follow the line instead and stop a
    // sphere's width short of the wall.
    if (world->raycast(from, dir, &hit, dist + radius, collideAgainst, kSolidOnly)) reach = std::max(0.0f, hit.distance - radius);
  } else if (world->sphereCast(from, radius, dir, &hit, dist, collideAgainst, kSolidOnly)) {
    reach = hit.distance;
  }
  if (reach >= dist) return;
  // Never beyond where the sphere touched, however close to the target that is: the camera
  // stays on the target's side of the wall. The view keeps its direction, so a camera pulled
  // right up to the target still looks the way the orbit does.
  obstructed_ = true;
  state.position = from + dir * reach;
}

}  // namespace hv
