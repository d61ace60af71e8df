/*
 * A stateless front for PhysicsWorld, where each query finds the world through world() and passes
 * its arguments on. Unless told otherwise, queries look at every layer and leave triggers to the
 * UseGlobal setting, and rays and sweeps reach 1e6 units. Callers choose between a plain yes or
 * no, a returned vector, and an array of their own to fill.
 */
#pragma once
// The physics queries of the current engine's world, for code that has no engine at hand.
// Without a physics world (an engine made without systems) every query finds nothing.
#include <vector>

#include "platform/physics/PhysicsWorld.h"

namespace hv {

class Physics {
 public:
  // May be null, so test it before use.
  static PhysicsWorld* world();
  // Gives (0, -9.81, 0) when there is no world.
  static Vec3 gravity();

  // direction is handed on as given, not normalized here; linecast passes a unit vector. hit may
  // be left out when only the yes or no matters.
  static bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr, float maxDistance = 1e6f,
                      LayerMask mask = LayerMask::everything(), QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // The reach is the distance between the points, so nothing beyond to is found.
  static bool linecast(const Vec3& from, const Vec3& to, RaycastHit* hit = nullptr, LayerMask mask = LayerMask::everything(),
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                                            LayerMask mask = LayerMask::everything(),
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                         float maxDistance = 1e6f, LayerMask mask = LayerMask::everything(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // results is the caller's array and must have room for capacity pointers.
  static int overlapSphereNonAlloc(const Vec3& center, float radius, Collider** results, int capacity,
                                   LayerMask mask = LayerMask::everything(),
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::everything(),
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Sizes are half extents: a box 2 units wide is passed as 1. orientation comes before mask, so a
  // call with its own mask must also give a rotation, Quat::identity() for none.
  static int overlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, Collider** results, int capacity,
                                const Quat& orientation = Quat::identity(), LayerMask mask = LayerMask::everything(),
                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = Quat::identity(),
                                           LayerMask mask = LayerMask::everything(),
                                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool checkSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::everything(),
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
};

}  // namespace hv
