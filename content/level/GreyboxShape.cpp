/*
 * Computes a piece's axis-aligned world box by moving the unit box's centre through the object's
 * matrix and summing absolute matrix entries into half sizes.
 */
#include "content/level/GreyboxShape.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace content {

hv::Bounds GreyboxShape::worldBounds() const {
  hv::Mat4 m = transform().localToWorldMatrix();
  hv::Vec3 c = m.transformPoint({});
  hv::Vec3 h{0.5f, 0.5f, 0.5f};
  hv::Vec3 e;
  for (int r = 0; r < 3; ++r) {
    float v = std::fabs(m.at(r, 0)) * h.x + std::fabs(m.at(r, 1)) * h.y + std::fabs(m.at(r, 2)) * h.z;
    (r == 0 ? e.x : r == 1 ? e.y : e.z) = v;
  }
  return {c, e};
}

}  // namespace content
