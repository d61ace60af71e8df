#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

namespace hv {

namespace {
constexpr int kSlideIterations = 4;
// How far below the feet ground still counts as standing on it.
constexpr float kGroundProbe = 0.05f;
}  // namespace

CharacterController::CharacterController() = default;

btCollisionShape* CharacterController::makeShape(const Vec3& scale) const {
  // The controller keeps its size whatever its object's scale, as a walking capsule should.
  return CapsuleCollider::makeCapsule(radius, height, CapsuleDirection::Y, Vec3::one());
}

std::uint32_t CharacterController::move(const Vec3& displacement) {
  PhysicsWorld* w = world();
  if (!w || !isActiveAndEnabled()) return CollidedNone;
  if (displacement.sqrLength() < minMoveDistance * minMoveDistance) return flags_;
  Transform& t = transform();
  const Vec3 start = t.position();
  bool perched = false;
  Vec3 pos = slide(start + w->depenetrateController(*this, start), displacement, grounded_, perched);
  // A step up that ends on a rim too high to stand on is no step: the move is made without it.
  if (perched) pos = slide(start + w->depenetrateController(*this, start), displacement, false, perched);

  t.setPosition(pos);
  w->controllerMoved(*this);
  float dt = engine().time().deltaTime;
  velocity_ = dt > 0 ? (pos - start) / dt : Vec3{};
  return flags_;
}

Vec3 CharacterController::slide(Vec3 pos, const Vec3& displacement, bool mayStep, bool& perched) {
  PhysicsWorld* w = world();
  std::uint32_t flags = CollidedNone;
  const float cosSlope = std::cos(slopeLimit * kDeg2Rad);
  auto walkable = [&](const Vec3& n) { return n.y >= cosSlope - 1e-4f; };
  const float footStart = pos.y;
  // The rim of a step meets the capsule's round bottom at a slant; it is something to stand on
  // when it is no higher than a step above where the move began and flat just beyond the rim.
  auto standable = [&](const PhysicsWorld::SweepHit& h, const Vec3& at) {
    if (!h.hit) return false;
    if (walkable(h.normal)) return true;
    if (h.point.y - footStart > stepOffset + 1e-3f || h.normal.y <= 0.05f) return false;
    Vec3 out = h.point - (at + center);
    out.y = 0;
    out = out.normalized();
    Vec3 from = h.point + out * 0.03f + Vec3{0, 0.05f, 0};
    for (const RaycastHit& r : w->raycastAll(from, Vec3::down(), 0.1f, Layers::collisionMaskOf(gameObject().layer()),
                                             QueryTriggerInteraction::Ignore))
      if (r.collider != this) return walkable(r.normal);
    return false;
  };

  Vec3 horizontal{displacement.x, 0, displacement.z};
  float vertical = displacement.y;

  // Up by the step height first, so low obstacles pass beneath while moving sideways.
  float stepUp = 0;
  if (mayStep && stepOffset > 0 && horizontal.sqrLength() > 1e-10f && vertical <= 1e-6f) {
    auto h = w->sweepController(*this, pos, Vec3{0, stepOffset, 0});
    stepUp = h.hit ? std::max(0.0f, stepOffset * h.fraction - skinWidth) : stepOffset;
    pos.y += stepUp;
  }

  // Sideways, sliding along what is in the way.
  Vec3 remaining = horizontal;
  for (int i = 0; i < kSlideIterations && remaining.sqrLength() > 1e-10f; ++i) {
    auto h = w->sweepController(*this, pos, remaining);
    float len = remaining.length();
    if (!h.hit) {
      pos += remaining;
      break;
    }
    float travel = std::max(0.0f, len * h.fraction - skinWidth);
    Vec3 dir = remaining / len;
    pos += dir * travel;
    Vec3 n = h.normal;
    if (n.y > 0.7f && walkable(n)) flags |= CollidedBelow;
    else if (n.y < -0.7f) flags |= CollidedAbove;
    else flags |= CollidedSides;
    // Too steep to walk: treat it as upright, so the slide cannot climb it.
    if (!walkable(n)) {
      n.y = 0;
      n = n.normalized();
      if (n.sqrLength() < 0.5f) break;
    }
    remaining = Vec3::projectOnPlane(dir * (len - travel), n);
    if (!walkable(h.normal)) remaining.y = std::min(remaining.y, 0.0f);
  }

  // Down: undo the step, follow the requested fall, and keep to the ground when walking down
  // stairs and slopes.
  float down = vertical - stepUp;
  float snap = (mayStep && vertical <= 1e-6f) ? stepOffset + kGroundProbe : 0.0f;
  if (down > 1e-7f) {
    auto h = w->sweepController(*this, pos, Vec3{0, down, 0});
    if (h.hit) {
      pos.y += std::max(0.0f, down * h.fraction - skinWidth);
      flags |= CollidedAbove;
    } else {
      pos.y += down;
    }
  } else if (down - snap < -1e-7f) {
    float reach = -(down - snap);
    auto h = w->sweepController(*this, pos, Vec3{0, -reach, 0});
    if (h.hit) {
      float travel = std::max(0.0f, reach * h.fraction - skinWidth);
      Vec3 landed = pos - Vec3{0, travel, 0};
      bool ground = standable(h, landed);
      if (travel <= -down + 1e-5f || ground) {
        pos = landed;
        flags |= ground ? CollidedBelow : CollidedSides;
      } else {
        pos.y += down;
      }
    } else {
      pos.y += down;  // off a ledge: only as far as asked
    }
  }

  bool ground = (flags & CollidedBelow) != 0;
  if (!ground) {
    auto h = w->sweepController(*this, pos, Vec3{0, -(skinWidth + kGroundProbe), 0});
    ground = standable(h, pos);
  }
  perched = stepUp > 0 && !ground && pos.y > footStart + 1e-3f;
  grounded_ = ground;
  flags_ = flags;
  return pos;
}

bool CharacterController::simpleMove(const Vec3& speed) {
  float dt = engine().time().deltaTime;
  PhysicsWorld* w = world();
  Vec3 g = w ? w->gravity : Vec3{0, -9.81f, 0};
  fallSpeed_ = grounded_ ? 0.0f : fallSpeed_ + g.y * dt;
  move(Vec3{speed.x * dt, fallSpeed_ * dt, speed.z * dt});
  return grounded_;
}

}  // namespace hv
