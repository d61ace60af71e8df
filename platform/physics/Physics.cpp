/*
 * Forwards each query to the physics world of the current engine, looked up afresh on every call,
 * so no world pointer outlives its engine here. Only linecast reshapes its arguments before
 * passing them on; the rest hand them over as they came.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"

namespace hv {

// Null in two cases: no current engine, or an engine without a PhysicsWorld. Callers here test for
// both at once.
PhysicsWorld* Physics::world() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<PhysicsWorld>() : nullptr;
}

Vec3 Physics::gravity() {
  PhysicsWorld* w = world();
  // The fallback keeps code that computes falls or throws working when there is no world.
  return w ? w->gravity : Vec3{0, -9.81f, 0};
}

bool Physics::raycast(const Vec3& o, const Vec3& d, RaycastHit* hit, float maxDistance, LayerMask mask, QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  // Without a world the call stops before hit is touched, so its contents mean something only
  // after a true result.
  return w && w->raycast(o, d, hit, maxDistance, mask, q);
}

bool Physics::linecast(const Vec3& from, const Vec3& to, RaycastHit* hit, LayerMask mask, QueryTriggerInteraction q) {
  Vec3 d = to - from;
  float len = d.length();
  // The length test comes first because it guards the division: points that coincide report no
  // hit. From (0,0,0) to (0,3,4) the length is 5, so the ray runs along (0,0.6,0.8) for at most 5.
  return len > kEpsilon && raycast(from, d / len, hit, len, mask, q);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& o, const Vec3& d, float maxDistance, LayerMask mask,
                                            QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  return w ? w->raycastAll(o, d, maxDistance, mask, q) : std::vector<RaycastHit>{};
}

bool Physics::sphereCast(const Vec3& o, float r, const Vec3& d, RaycastHit* hit, float maxDistance, LayerMask mask,
                         QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  return w && w->sphereCast(o, r, d, hit, maxDistance, mask, q);
}

int Physics::overlapSphereNonAlloc(const Vec3& c, float r, Collider** results, int capacity, LayerMask mask,
                                   QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  // Without a world results is left unwritten, and the 0 tells the caller to read none of it.
  return w ? w->overlapSphereNonAlloc(c, r, results, capacity, mask, q) : 0;
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& c, float r, LayerMask mask, QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  return w ? w->overlapSphere(c, r, mask, q) : std::vector<Collider*>{};
}

int Physics::overlapBoxNonAlloc(const Vec3& c, const Vec3& h, Collider** results, int capacity, const Quat& rot, LayerMask mask,
                                QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  return w ? w->overlapBoxNonAlloc(c, h, results, capacity, rot, mask, q) : 0;
}

std::vector<Collider*> Physics::overlapBox(const Vec3& c, const Vec3& h, const Quat& rot, LayerMask mask, QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  return w ? w->overlapBox(c, h, rot, mask, q) : std::vector<Collider*>{};
}

bool Physics::checkSphere(const Vec3& c, float r, LayerMask mask, QueryTriggerInteraction q) {
  PhysicsWorld* w = world();
  return w && w->checkSphere(c, r, mask, q);
}

}  // namespace hv
