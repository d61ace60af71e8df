#pragma once
// A ball joint with limits that ties this object's Rigidbody to `connectedBody`, as between
// the bones of a ragdoll. The joint is made when both bodies are in the world, at the pose they
// have then, and comes back whenever they return.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {

class Rigidbody;

class CharacterJoint : public Component {
 public:
  Ref<Rigidbody> connectedBody;
  Vec3 anchor;                // in this object's local space
  Vec3 axis{0, 1, 0};         // the twist axis, local
  float swingLimit1 = 40.0f;  // degrees
  float swingLimit2 = 40.0f;
  float twistLimit = 30.0f;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace hv
