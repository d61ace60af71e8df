#pragma once
// The shape of a scene object in the physics world. A collider follows its object's transform;
// with a Rigidbody on the same object the body moves the object instead. A collider on an object
// without a Rigidbody or CharacterController is part of the static level and hands its
// triangles to the navigation builder.
#include <array>
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/core/Math.h"

class btCollisionShape;

namespace hv {

class Rigidbody;
class PhysicsWorld;
namespace physics_detail { struct BodyEntry; }

// How two surfaces rub and bounce; combined by averaging, as most engines do by default.
struct PhysicMaterial {
  float friction = 0.6f;
  float bounciness = 0.0f;
};

// What a collision callback is told about the contact.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's body, if it has one
  GameObject* gameObject = nullptr;
  float impulse = 0;               // size of the impulse that resolved the contact (N s)
  Vec3 point;                      // a contact point in world space
  Vec3 normal;                     // pointing from the other collider toward this one
  Vec3 relativeVelocity;           // this body's velocity minus the other's at first contact
};

class Collider : public Component, public StaticGeometrySource {
 public:
  Collider();
  ~Collider() override;

  Vec3 center;  // in the object's local space
  bool isTrigger = false;
  PhysicMaterial material;

  Rigidbody* attachedRigidbody() const;
  // World-space bounds of the shape as last given to the physics world (empty before that).
  Bounds bounds() const;
  // The collider's world position: the object's pose applied to `center`.
  Vec3 worldCenter() const;

  // StaticGeometrySource: only static, solid, enabled colliders shape the level.
  bool contributesToNavigation() const override;
  void appendTriangles(TriangleSoup& out) const override;

  void onEnable() override;
  void onDisable() override;

  // Creation order, used to keep callback order independent of memory addresses.
  std::uint64_t serial() const { return serial_; }

  // ---- for the physics world -------------------------------------------------------------
  // A new shape at this world scale, centred on the collider's origin; the caller owns it.
  virtual btCollisionShape* makeShape(const Vec3& scale) const = 0;
  // Values that, when they change, need a new shape.
  using ShapeKey = std::array<float, 8>;
  virtual ShapeKey shapeKey() const = 0;
  // Local triangles for the navigation builder (boxes by default from the local bounds).
  virtual void appendLocalTriangles(TriangleSoup& out) const = 0;
  physics_detail::BodyEntry* entry_ = nullptr;

 protected:
  PhysicsWorld* world() const;

 private:
  std::uint64_t serial_;
};

}  // namespace hv
