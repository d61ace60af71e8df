#pragma once
#include "platform/physics/Collider.h"

namespace hv {

// Scaled by the largest axis of the object's scale, so it stays a sphere.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

  btCollisionShape* makeShape(const Vec3& scale) const override;
  ShapeKey shapeKey() const override { return {radius, 0, 0, 0, 0, 0, 0, 0}; }
  void appendLocalTriangles(TriangleSoup& out) const override;
};

}  // namespace hv
