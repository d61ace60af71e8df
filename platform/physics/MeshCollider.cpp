/*
 * Turns a triangle soup into Bullet shapes. The first makeShape after setMesh builds one unscaled
 * mesh with its tree, and later calls wrap that same data at their own scale until setMesh drops
 * it. Navigation triangles are copied straight from mesh_, without the index check made for
 * Bullet.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsBody.h"

namespace hv {

// shape points into mesh, so mesh is declared first and destroyed last.
struct MeshCollider::MeshData {
  btTriangleMesh mesh;
  std::unique_ptr<btBvhTriangleMeshShape> shape;
};

namespace {
// Keeps the unscaled mesh alive as long as any shape made from it.
struct OwningScaledMesh : btScaledBvhTriangleMeshShape {
  OwningScaledMesh(std::shared_ptr<void> keep, btBvhTriangleMeshShape* s, const btVector3& scale)
      : btScaledBvhTriangleMeshShape(s, scale), keep_(std::move(keep)) {}
  std::shared_ptr<void> keep_;
};
}  // namespace

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::setMesh(TriangleSoup localMesh) {
  mesh_ = std::move(localMesh);
  // Shapes already handed out hold their own reference, so the old data lives until the last of
  // them is deleted.
  data_.reset();
  // Changes shapeKey(), which marks the present shape as out of date.
  version_++;
}

btCollisionShape* MeshCollider::makeShape(const Vec3& scale) const {
  if (!data_) {
    data_ = std::make_shared<MeshData>();
    const auto& v = mesh_.vertices;
    const auto& ix = mesh_.indices;
    int n = static_cast<int>(v.size());
    // One or two leftover indices are ignored: 7 indices give two triangles.
    for (std::size_t i = 0; i + 2 < ix.size(); i += 3) {
      int a = ix[i], b = ix[i + 1], c = ix[i + 2];
      if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a broken index loses that triangle only
      // The last argument makes Bullet merge equal vertices.
      data_->mesh.addTriangle(physics_detail::bt(v[a]), physics_detail::bt(v[b]), physics_detail::bt(v[c]), true);
    }
    if (data_->mesh.getNumTriangles() == 0) {
      // Bullet cannot build an empty tree: one far-away speck stands in for nothing.
      btVector3 far(0, -1e5f, 0);
      data_->mesh.addTriangle(far, far + btVector3(1e-3f, 0, 0), far + btVector3(0, 0, 1e-3f));
    }
    data_->shape = std::make_unique<btBvhTriangleMeshShape>(&data_->mesh, true);
  }
  return new OwningScaledMesh(data_, data_->shape.get(), physics_detail::bt(scale));
}

void MeshCollider::appendLocalTriangles(TriangleSoup& out) const {
  int base = static_cast<int>(out.vertices.size());
  out.vertices.insert(out.vertices.end(), mesh_.vertices.begin(), mesh_.vertices.end());
  for (int i : mesh_.indices) out.indices.push_back(base + i);
}

}  // namespace hv
