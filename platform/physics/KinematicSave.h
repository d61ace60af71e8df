#pragma once
// Internal to platform/physics: a kinematic body's velocities at the start of a step. Game code
// never includes this.
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace hv::physics_detail {

// Bullet's saveKinematicState works a kinematic body's velocities out of where it was at the last
// save and where it is now, and the step's length, and of nothing else when the body has no
// motion state (ours have none): the same three give the same velocities, bit for bit. A body
// that stood still (the pose it had at the last save is the pose it has now) and stands still
// again at the very same pose, over a step just as long, gets what that save gave it. Most NPCs
// stand or sit most of the time, and the rotation difference Bullet works out for them is not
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

}  // namespace hv::physics_detail
