/*
 * Hands the joint to the physics world on enable and disable; without that world both calls do
 * nothing.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace hv {

void CharacterJoint::onEnable() {
  if (auto* w = engine().system<PhysicsWorld>()) w->jointEnabled(*this);
}

void CharacterJoint::onDisable() {
  if (auto* w = engine().system<PhysicsWorld>()) w->jointDisabled(*this);
}

}  // namespace hv
