#include "platform/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsBody.h"

namespace hv {

btCollisionShape* BoxCollider::makeShape(const Vec3& scale) const {
  Vec3 h = Vec3::scale(size, scale) * 0.5f;
  h = Vec3::max(h, Vec3{1e-3f, 1e-3f, 1e-3f});
  auto* s = new btBoxShape(physics_detail::bt(h));
  // Thin level pieces keep their thickness: the rounding margin stays inside the box.
  s->setMargin(std::min(0.04f, std::min(h.x, std::min(h.y, h.z)) * 0.5f));
  return s;
}

void BoxCollider::appendLocalTriangles(TriangleSoup& out) const { out.addBox(Mat4::identity(), center, size); }

}  // namespace hv
