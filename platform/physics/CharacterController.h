#pragma once
// A capsule moved by displacements, not by forces: it slides along walls, climbs steps up to
// `stepOffset`, walks slopes up to `slopeLimit` and stops at anything steeper. It is a collider
// itself: triggers see it, rigid bodies bounce off it, other controllers bump into it.
#include <cstdint>

#include "platform/physics/Collider.h"

namespace hv {

// Which sides touched something during the last move.
enum CollisionFlags : std::uint32_t { CollidedNone = 0, CollidedSides = 1, CollidedAbove = 2, CollidedBelow = 4 };

// The capsule stands upright around `center` (the object's origin by default), whatever the
// object's rotation and scale.
class CharacterController : public Collider {
 public:
  CharacterController();

  float height = 2.0f;
  float radius = 0.5f;
  float slopeLimit = 45.0f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.02f;
  float minMoveDistance = 0.0f;

  // Moves the object by `displacement` (world space, metres) as far as the level lets it.
  std::uint32_t move(const Vec3& displacement);
  // Horizontal move at `speed` metres per second over this frame, with gravity, grounded.
  bool simpleMove(const Vec3& speed);

  // Standing on ground that is no steeper than the slope limit, after the last move.
  bool isGrounded() const { return grounded_; }
  std::uint32_t collisionFlags() const { return flags_; }
  // What the last move achieved, per second of this frame.
  Vec3 velocity() const { return velocity_; }

  btCollisionShape* makeShape(const Vec3& scale) const override;
  ShapeKey shapeKey() const override { return {radius, height, skinWidth, 0, 0, 0, 0, 0}; }
  void appendLocalTriangles(TriangleSoup& out) const override {}
  bool contributesToNavigation() const override { return false; }

 private:
  // One attempt at a move from `pos`; `mayStep` allows climbing and keeping to the ground.
  Vec3 slide(Vec3 pos, const Vec3& displacement, bool mayStep, bool& perched);

  bool grounded_ = false;
  std::uint32_t flags_ = CollidedNone;
  Vec3 velocity_;
  float fallSpeed_ = 0;
};

}  // namespace hv
