#pragma once
// Internal to platform/physics: what the physics world keeps for each collider or body, and the
// conversions between the engine's math and Bullet's. Game code never includes this.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace hv {

class CharacterController;

namespace physics_detail {

inline btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 hvv(const btVector3& v) { return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())}; }
inline Quat hvq(const btQuaternion& q) {
  return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}
inline btTransform bt(const Vec3& p, const Quat& q) { return btTransform(bt(q), bt(p)); }

enum class Kind : std::uint8_t {
  Static,      // part of the level: no body on it or above it
  Moving,      // follows its transform without a body of its own (a trigger on a body's object)
  Kinematic,   // a kinematic Rigidbody
  Dynamic,     // a Rigidbody moved by the simulation
  Controller,  // a CharacterController
};

// Each step looks at every entry, most of them level pieces at rest: what that look reads comes
// first, in the entry's first two cache lines.
struct alignas(64) BodyEntry {
  Kind kind = Kind::Static;
  bool trigger = false;
  bool materialApplied = false;
  bool plainBox = false;         // the collider is a BoxCollider itself, not a kind of one
  int layer = 0;                 // the object's layer and the layer matrix when its pairs
  unsigned matrixVersion = 0;    // were last looked for
  std::uint32_t frictionBits = 0;    // the collider's material as last handed to Bullet, bit
  std::uint32_t bouncinessBits = 0;  // for bit, so that an unchanged one is not written again
  GameObject* go = nullptr;
  Collider* collider = nullptr;  // null for a body without a solid collider
  // The transform clock's reading after a step's sync of this entry (one without a body) found
  // it at rest: nothing moved and its shape stayed; 0 otherwise.
  std::uint64_t restingAt = 0;
  Vec3 lastOffset;
  Collider::ShapeKey key{};
  Vec3 scale{1, 1, 1};
  Vec3 lastPos;                  // the object's pose as last synced or written back
  Quat lastRot;
  bool plainCapsule = false;     // the collider is a CapsuleCollider itself, not a kind of one
  Rigidbody* rb = nullptr;       // set when this entry is that body
  CharacterController* cc = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody for bodies
  bool kinematicFlag = false;    // the body's isKinematic and mass when it was built
  float mass = 1;
  Vec3 preStepVelocity;
  bool hasMoveTarget = false;    // a kinematic body's movePosition/moveRotation
  Vec3 movePos;
  Quat moveRot;
  const void* owner = nullptr;   // the body this collider is part of: its own colliders never meet
  const void* group = nullptr;   // the ragdoll this body belongs to: its bones never collide
  Vec3 seenPos;                  // the object's world pose and scale as last read from its
  Quat seenRot;                  // transform, and the transform clock's readings then (0:
  Vec3 seenScale;                // never read): they hold while nothing up its hierarchy
  std::uint64_t poseSeenAt = 0;  // changed since
  std::uint64_t scaleSeenAt = 0;
  // A body's drag, constraints and detection mode as last handed to Bullet, bit for bit
  // (settingsApplied false: not yet, or the body was configured again since).
  bool settingsApplied = false;
  CollisionDetectionMode detectionApplied = CollisionDetectionMode::Discrete;
  std::uint32_t dragBits = 0;
  std::uint32_t angularDragBits = 0;
  std::uint32_t constraintsApplied = 0;
  // The bounds Bullet's step last worked out for the object (without a body the simulation
  // moves), and the pose, shape and contact threshold they were worked out from.
  bool aabbKept = false;
  btScalar aabbThreshold = 0;
  const btCollisionShape* aabbShape = nullptr;
  btTransform aabbPose;
  btVector3 aabbMin;
  btVector3 aabbMax;
  int depth = 0;                 // of the object in its hierarchy, parents write back first
  std::size_t index = 0;         // in the world's entry list

  btRigidBody* body() const { return rb ? static_cast<btRigidBody*>(object.get()) : nullptr; }
  bool isStatic() const { return kind == Kind::Static; }
  bool isDynamic() const { return kind == Kind::Dynamic; }
  // The collider's offset from its object's origin, in the object's local frame, scaled.
  Vec3 offset() const { return collider ? Vec3::scale(collider->center, scale) : Vec3{}; }
  // The object's world pose, read again only when its hierarchy changed since the last read.
  void pose(Vec3& p, Quat& q) {
    const Transform& t = go->transform();
    if (!poseSeenAt || t.changedSince(poseSeenAt)) {
      seenPos = t.position();
      seenRot = t.rotation();
      poseSeenAt = t.clockReading();
    }
    p = seenPos;
    q = seenRot;
  }
  Vec3 lossyScale() {
    const Transform& t = go->transform();
    if (!scaleSeenAt || t.changedSince(scaleSeenAt)) {
      seenScale = t.lossyScale();
      scaleSeenAt = t.clockReading();
    }
    return seenScale;
  }
};

inline BodyEntry* entryOf(const btCollisionObject* o) { return o ? static_cast<BodyEntry*>(o->getUserPointer()) : nullptr; }

}  // namespace physics_detail
}  // namespace hv
