/*
 * Turns a capsule's size, axis and scale into a new Bullet shape that nothing here keeps or frees,
 * and gives a box in its place where triangles are wanted.
 */
#include "platform/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace hv {

btCollisionShape* CapsuleCollider::makeCapsule(float radius, float height, CapsuleDirection dir, const Vec3& scale) {
  float along = dir == CapsuleDirection::X ? scale.x : (dir == CapsuleDirection::Y ? scale.y : scale.z);
  float across = dir == CapsuleDirection::X ? std::max(scale.y, scale.z)
                 : dir == CapsuleDirection::Y ? std::max(scale.x, scale.z)
                                              : std::max(scale.x, scale.y);
  float r = std::max(radius * across, 1e-3f);
  // Bullet measures a capsule between its cap centres, so both scaled radii come off the length:
  // radius 0.5, height 2, scale (1, 3, 2) along Y give r = 1 and cyl = 6 - 2 = 4.
  float cyl = std::max(height * along - 2 * r, 0.0f);
  switch (dir) {
    case CapsuleDirection::X: return new btCapsuleShapeX(r, cyl);
    case CapsuleDirection::Z: return new btCapsuleShapeZ(r, cyl);
    default: return new btCapsuleShape(r, cyl);
  }
}

btCollisionShape* CapsuleCollider::makeShape(const Vec3& scale) const { return makeCapsule(radius, height, direction, scale); }

void CapsuleCollider::appendLocalTriangles(TriangleSoup& out) const {
  // Unscaled, unlike makeCapsule; the box is never shorter than the caps' diameter.
  float h = std::max(height, 2 * radius);
  Vec3 size = direction == CapsuleDirection::X   ? Vec3{h, 2 * radius, 2 * radius}
              : direction == CapsuleDirection::Y ? Vec3{2 * radius, h, 2 * radius}
                                                 : Vec3{2 * radius, 2 * radius, h};
  out.addBox(Mat4::identity(), center, size);
}

}  // namespace hv
