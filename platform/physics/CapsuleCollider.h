#pragma once
#include "platform/physics/Collider.h"

namespace hv {

// Axis along which a capsule stands.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

// `height` is the whole length, caps included; a height below twice the radius makes a sphere.
// The radius scales with the larger of the two other axes of the object's scale.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  CapsuleDirection direction = CapsuleDirection::Y;

  btCollisionShape* makeShape(const Vec3& scale) const override;
  ShapeKey shapeKey() const override { return {radius, height, static_cast<float>(direction), 0, 0, 0, 0, 0}; }
  void appendLocalTriangles(TriangleSoup& out) const override;

  // A capsule shape for the other users of capsules (the character controller).
  static btCollisionShape* makeCapsule(float radius, float height, CapsuleDirection dir, const Vec3& scale);
};

}  // namespace hv
