/*
 * Appends a box to a soup as eight shared world-space corners and twelve triangles, indexed from
 * the vertices already there.
 */
#include "platform/core/Geometry.h"

namespace hv {

void TriangleSoup::addBox(const Mat4& world, const Vec3& c, const Vec3& s) {
  Vec3 h = s * 0.5f;
  Vec3 p[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the + side of x, y and z, so corner 5 is (+x, -y, +z); the face
    // table relies on this numbering.
    Vec3 local{c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)};
    p[i] = world.transformPoint(local);
  }
  // Faces wound so that their normals point outwards in the left-handed frame.
  static const int f[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  int base = static_cast<int>(vertices.size());
  for (auto& v : p) vertices.push_back(v);
  for (auto& q : f) {
    indices.insert(indices.end(), {base + q[0], base + q[1], base + q[2]});
    indices.insert(indices.end(), {base + q[0], base + q[2], base + q[3]});
  }
}

}  // namespace hv
