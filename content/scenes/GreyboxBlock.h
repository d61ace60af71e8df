#pragma once
// A box of the greybox level (floor slab, wall) that the navigation mesh is built on.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Geometry.h"

class GreyboxBlock : public hv::Component, public hv::StaticGeometrySource {
 public:
  hv::Vec3 size{1, 1, 1};
  void appendTriangles(hv::TriangleSoup& out) const override { out.addBox(transform().localToWorldMatrix(), hv::Vec3::zero(), size); }
};
