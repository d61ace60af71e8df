/*
 * Gives a box's size to Bullet as a shape, and to others as key and triangles.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace hv {

class BoxCollider : public Collider {
 public:
  // Full unscaled edge lengths; makeShape scales and halves them.
  Vec3 size{1, 1, 1};

  btCollisionShape* makeShape(const Vec3& scale) const override;
  ShapeKey shapeKey() const override { return {size.x, size.y, size.z, 0, 0, 0, 0, 0}; }
  void appendLocalTriangles(TriangleSoup& out) const override;
};

}  // namespace hv
