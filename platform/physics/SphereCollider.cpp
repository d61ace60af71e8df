/*
 * Makes a Bullet sphere with the radius times the largest scale axis, at least 0.001, and adds a
 * box around that sphere as triangles.
 */
#include "platform/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace hv {

btCollisionShape* SphereCollider::makeShape(const Vec3& scale) const {
  float s = std::max(scale.x, std::max(scale.y, scale.z));
  return new btSphereShape(std::max(radius * s, 1e-3f));
}

void SphereCollider::appendLocalTriangles(TriangleSoup& out) const {
  out.addBox(Mat4::identity(), center, Vec3{2 * radius, 2 * radius, 2 * radius});
}

}  // namespace hv
