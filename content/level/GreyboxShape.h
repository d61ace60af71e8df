#pragma once
// The shape of one greybox piece: a box in the object's local space with a colour. It hands
// its box to the navigation-mesh builder as static level geometry, and tells tests and tools
// what a level looks like before any renderer or physics is attached.
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Math.h"

namespace content {

class GreyboxShape : public hv::Component, public hv::StaticGeometrySource {
 public:
  hv::Vec3 center{};           // local
  hv::Vec3 size{1, 1, 1};      // local, before the object's scale
  hv::Color color{0.7f, 0.7f, 0.7f, 1.0f};
  bool trigger = false;        // a volume to walk into, not a solid
  bool blocksNavigation = true;

  bool contributesToNavigation() const override { return !trigger && blocksNavigation; }
  void appendTriangles(hv::TriangleSoup& out) const override;
  // The world-space box that holds the shape (exact for pieces turned by quarter turns).
  hv::Bounds worldBounds() const;
};

}  // namespace content
