#pragma once
// Static level geometry as triangles: what static colliders and level pieces hand to the
// navigation-mesh builder (and anything else that needs the level's shape).
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct TriangleSoup {
  std::vector<Vec3> vertices;  // world space
  std::vector<int> indices;    // three per triangle
  void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c) {
    int base = static_cast<int>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  // An oriented box given by its world matrix (unit cube from -0.5 to 0.5 scaled by `size`).
  void addBox(const Mat4& world, const Vec3& center, const Vec3& size);
};

// Mixed into components whose shape belongs to the static level (walls, floors, stairs, level
// meshes). The navigation system collects every active one when a scene loads.
class StaticGeometrySource {
 public:
  virtual ~StaticGeometrySource() = default;
  virtual bool contributesToNavigation() const { return true; }
  virtual void appendTriangles(TriangleSoup& out) const = 0;
};

}  // namespace hv
