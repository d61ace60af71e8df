/*
 * Fronts a Bullet body that may not exist yet. Enabling and disabling register the component with
 * the physics world; while entry_ is null, or its kind is not Dynamic, velocities and forces
 * collect in pending fields instead of reaching Bullet. Poses are read from the Bullet object once
 * there is one, and moves of a kinematic body are recorded as a target on the entry rather than
 * applied at once.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace hv {

using namespace physics_detail;

PhysicsWorld* Rigidbody::world() const { return engine().system<PhysicsWorld>(); }

void Rigidbody::onEnable() {
  if (PhysicsWorld* w = world()) w->rigidbodyEnabled(*this);
}

void Rigidbody::onDisable() {
  if (PhysicsWorld* w = world()) w->rigidbodyDisabled(*this);
}

Vec3 Rigidbody::velocity() const {
  if (entry_ && entry_->kind == Kind::Dynamic) return hvv(entry_->body()->getLinearVelocity());
  if (entry_) return hvv(entry_->body()->getLinearVelocity());
  return pendingVelocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (entry_ && entry_->kind == Kind::Dynamic) {
    entry_->body()->setLinearVelocity(bt(v));
    // Bullet does not simulate a sleeping body, and setting its velocity does not wake it.
    entry_->body()->activate(true);
  } else {
    pendingVelocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (entry_) return hvv(entry_->body()->getAngularVelocity());
  return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (entry_ && entry_->kind == Kind::Dynamic) {
    entry_->body()->setAngularVelocity(bt(w));
    entry_->body()->activate(true);
  } else {
    pendingAngularVelocity_ = w;
  }
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
  if (isKinematic) return;
  // The floor keeps the impulse division below finite when mass is zero.
  float m = mass > 1e-4f ? mass : 1e-4f;
  btRigidBody* b = entry_ && entry_->kind == Kind::Dynamic ? entry_->body() : nullptr;
  switch (mode) {
    case ForceMode::Force:
    case ForceMode::Acceleration: {
      // Acceleration is turned into a force: 3 on a mass of 2 becomes 6.
      Vec3 force = mode == ForceMode::Force ? f : f * m;
      if (b) {
        b->applyCentralForce(bt(force));
        b->activate(true);
      } else {
        pendingForce_ += force;
      }
      break;
    }
    case ForceMode::Impulse:
    case ForceMode::VelocityChange: {
      Vec3 dv = mode == ForceMode::Impulse ? f / m : f;
      if (b) {
        // Takes effect at once, unlike a force, which waits for the step. The linear factor keeps
        // locked axes still, as this call bypasses Bullet's own impulse code.
        b->setLinearVelocity(b->getLinearVelocity() + bt(dv) * b->getLinearFactor());
        b->activate(true);
      } else {
        pendingVelocity_ += dv;
      }
      break;
    }
  }
}

void Rigidbody::addTorque(const Vec3& t, ForceMode mode) {
  if (isKinematic) return;
  btRigidBody* b = entry_ && entry_->kind == Kind::Dynamic ? entry_->body() : nullptr;
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration) {
    if (b) {
      b->applyTorque(bt(t));
      b->activate(true);
    } else {
      pendingTorque_ += t;
    }
  } else if (b) {
    b->applyTorqueImpulse(bt(t));
    b->activate(true);
  }
}

Vec3 Rigidbody::position() const {
  // The Bullet origin sits at the entry's offset from the object, so the offset is rotated into
  // world space and removed. Unrotated, origin height 3 with offset (0, 1, 0) gives 2.
  if (entry_) return hvv(entry_->object->getWorldTransform().getOrigin()) - rotation() * entry_->offset();
  return transform().position();
}

Quat Rigidbody::rotation() const {
  if (entry_) return hvq(entry_->object->getWorldTransform().getRotation());
  return transform().rotation();
}

void Rigidbody::movePosition(const Vec3& p) {
  if (!entry_ || entry_->kind != Kind::Kinematic) {
    transform().setPosition(p);
    return;
  }
  // A target holds both position and rotation. The first move fills in the half it was not given
  // from the transform; later ones keep what is already there, so movePosition and moveRotation
  // combine in either order.
  if (!entry_->hasMoveTarget) entry_->moveRot = transform().rotation();
  entry_->movePos = p;
  entry_->hasMoveTarget = true;
}

void Rigidbody::moveRotation(const Quat& q) {
  if (!entry_ || entry_->kind != Kind::Kinematic) {
    transform().setRotation(q);
    return;
  }
  if (!entry_->hasMoveTarget) entry_->movePos = transform().position();
  entry_->moveRot = q;
  entry_->hasMoveTarget = true;
}

// False for kinematic bodies and before a body exists.
bool Rigidbody::isSleeping() const { return entry_ && entry_->kind == Kind::Dynamic && !entry_->body()->isActive(); }

void Rigidbody::wakeUp() {
  if (entry_) entry_->body()->activate(true);
}

}  // namespace hv
