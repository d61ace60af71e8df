/*
 * Places the decal's box at the transformed pivot, with the object's rotation and world scale
 * applied.
 */
#include "platform/render/DecalProjector.h"

#include "platform/core/GameObject.h"

namespace hv {

Mat4 DecalProjector::boxMatrix() const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  return Mat4::trs(t.transformPoint(pivot), t.rotation(), Vec3::scale(size, s));
}

}  // namespace hv
