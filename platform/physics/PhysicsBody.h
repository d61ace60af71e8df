#pragma once
// Internal to platform/physics: what the physics world keeps for each collider or body, and the
// conversions between the engine's math and Bullet's. Game code never includes this.
#include <btBulletDynamicsCommon.h>

#include <bit>
#include <cstdint>
#include <cstring>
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

// Bullet's saveKinematicState works a kinematic body's velocities out of where it was at the last
// save and where it is now, and the step's length, and of nothing else when the body has no
// motion state (ours have none): the same three give the same velocities, bit for bit. A body
// that stood still (the pose it had at the last save is the pose it has now) and stands still
// again at the very same pose, over a step just as long, gets what that save gave it. NPCs stand
// or sit a good part of the day, and the rotation difference Bullet works out for them is not
// cheap. Bullet writes the velocities straight into the body, without counting a change to it,
// and so does this.
struct StillBody {
  const btRigidBody* body = nullptr;  // the body it was kept for; null: nothing kept
  btTransform at = btTransform::getIdentity();
  std::uint32_t stepBits = 0;
  btVector3 linear{0, 0, 0}, angular{0, 0, 0};
};

// body.saveKinematicState(timeStep), with `still` kept for the body from one step to the next.
inline void saveKinematicState(btRigidBody& body, StillBody& still, btScalar timeStep) {
  const btTransform& last = body.getInterpolationWorldTransform();
  const btTransform& now = body.getWorldTransform();
  const bool stood = std::memcmp(&last, &now, sizeof(btTransform)) == 0;
  const std::uint32_t stepBits = std::bit_cast<std::uint32_t>(timeStep);
  if (stood && still.body == &body && still.stepBits == stepBits && !body.getMotionState() &&
      std::memcmp(&still.at, &now, sizeof(btTransform)) == 0) {
    // Bullet would also take the pose now as the last one: they are the same already.
    const_cast<btVector3&>(body.getLinearVelocity()) = still.linear;
    const_cast<btVector3&>(body.getAngularVelocity()) = still.angular;
    const_cast<btVector3&>(body.getInterpolationLinearVelocity()) = still.linear;
    const_cast<btVector3&>(body.getInterpolationAngularVelocity()) = still.angular;
    return;
  }
  body.saveKinematicState(timeStep);
  // What is kept stays right for as long as the body stands at that pose again: it need not be
  // forgotten when the body moves (nor written to, which a crowd of walking NPCs would pay for).
  if (!stood || timeStep == btScalar(0) || body.getMotionState()) return;
  still.body = &body;
  still.at = now;
  still.stepBits = stepBits;
  still.linear = body.getLinearVelocity();
  still.angular = body.getAngularVelocity();
}

}  // namespace physics_detail
}  // namespace hv
