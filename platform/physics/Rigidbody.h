#pragma once
// A body moved by the physics world. It takes its shape from the first solid collider on its
// object (a body without one still falls, touching nothing) and writes its pose back to the
// object's transform after every step. Setting the transform by hand teleports the body.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

class PhysicsWorld;
namespace physics_detail { struct BodyEntry; }

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class CollisionDetectionMode { Discrete, Continuous };

// Bits of Rigidbody::constraints.
enum RigidbodyConstraints : std::uint32_t {
  FreezeNone = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;         // linear damping per second
  float angularDrag = 0.05f;
  bool isKinematic = false;
  bool useGravity = true;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  std::uint32_t constraints = FreezeNone;

  bool freezeRotation() const { return (constraints & FreezeRotation) == FreezeRotation; }
  void setFreezeRotation(bool f) { constraints = f ? (constraints | FreezeRotation) : (constraints & ~std::uint32_t(FreezeRotation)); }

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(const Vec3& w);

  // Forces and accelerations act over the next step; impulses and velocity changes at once.
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addImpulse(const Vec3& impulse) { addForce(impulse, ForceMode::Impulse); }
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);

  // The body's pose (its object's pose until the body is in the world).
  Vec3 position() const;
  Quat rotation() const;
  // Kinematic bodies move here during the next step, pushing what is in the way.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);
  bool isSleeping() const;
  void wakeUp();

  void onEnable() override;
  void onDisable() override;

  physics_detail::BodyEntry* entry_ = nullptr;
  // Values waiting for the body to exist.
  Vec3 pendingVelocity_;
  Vec3 pendingAngularVelocity_;
  Vec3 pendingForce_;
  Vec3 pendingTorque_;

 private:
  PhysicsWorld* world() const;
};

}  // namespace hv
