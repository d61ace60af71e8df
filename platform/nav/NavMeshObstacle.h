#pragma once
// A box or upright cylinder that closes part of the navigation mesh while it is enabled (a door,
// a cart left in a corridor). It follows its object's transform; only the turn about the
// vertical axis counts. Agents plan around it as around a wall. Meant for door-sized things:
// a carved obstacle reaches into at most eight mesh tiles (about 6 m square on one floor);
// anything larger belongs to the static level.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

class NavigationSystem;

class NavMeshObstacle : public Component {
 public:
  enum class Shape { Box, Cylinder };

  Shape shape() const { return shape_; }
  void setShape(Shape s) { shape_ = s; changed_ = true; }
  // Local to the object, scaled by it.
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& c) { center_ = c; changed_ = true; }
  Vec3 size() const { return size_; }  // box
  void setSize(const Vec3& s) { size_ = s; changed_ = true; }
  float radius() const { return radius_; }  // cylinder
  void setRadius(float r) { radius_ = r; changed_ = true; }
  float height() const { return height_; }  // cylinder
  void setHeight(float h) { height_ = h; changed_ = true; }

  // Carving cuts the exact shape (grown by the agents' radius) out of the mesh. Without it the
  // obstacle closes every mesh polygon it touches: cheaper to move, but coarser.
  bool carve() const { return carve_; }
  void setCarve(bool c) { carve_ = c; changed_ = true; }
  // How far the object must move (metres) before the cut is redone.
  float moveThreshold() const { return moveThreshold_; }
  void setMoveThreshold(float m) {
    moveThreshold_ = m < 0 ? 0 : m;
    stillAt_ = 0;  // found in place against the old threshold only
  }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;
  NavigationSystem* system() const;

  Shape shape_ = Shape::Box;
  Vec3 center_{};
  Vec3 size_{1, 1, 1};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float moveThreshold_ = 0.1f;
  bool carve_ = true;

  // Kept by the navigation system. The flags sit next to carve_ so that stillAt_ fits in the
  // room they leave and the object is no larger for it.
  bool attached_ = false;
  bool changed_ = true;
  bool applied_ = false;
  unsigned int ref_ = 0;  // the carved shape in the tile cache
  Vec3 appliedPosition_{};
  float appliedYaw_ = 0;
  // Found where it was applied (not moved past its threshold) at this reading of the transform
  // clock; 0 when it has to be looked at again.
  std::uint64_t stillAt_ = 0;
};

}  // namespace hv
