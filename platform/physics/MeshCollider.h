#pragma once
// Level geometry given as triangles. Static only: on an object with a Rigidbody it keeps still
// and says so in the log.
#include <memory>

#include "platform/physics/Collider.h"

namespace hv {

class MeshCollider : public Collider {
 public:
  MeshCollider();
  ~MeshCollider() override;

  // Triangles in the object's local space. Setting them rebuilds the shape at the next step.
  void setMesh(TriangleSoup localMesh);
  const TriangleSoup& mesh() const { return mesh_; }

  btCollisionShape* makeShape(const Vec3& scale) const override;
  ShapeKey shapeKey() const override { return {static_cast<float>(version_), 0, 0, 0, 0, 0, 0, 0}; }
  void appendLocalTriangles(TriangleSoup& out) const override;

 private:
  struct MeshData;
  TriangleSoup mesh_;
  int version_ = 0;
  mutable std::shared_ptr<MeshData> data_;  // the Bullet mesh, shared by the scaled shapes made from it
};

}  // namespace hv
