#pragma once
// The small pieces of motion maths the player's components share.
#include <functional>

#include "platform/core/Math.h"

namespace hv {
class GameObject;
class Transform;
}  // namespace hv

struct PlayerMath {
  // A critically damped spring toward `target`; `velocity` carries its state between frames.
  static float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
  // The same for angles in degrees, the shortest way round.
  static float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt);
  // Pose of `from` onto `to`, then child by child by index, as deep as both hierarchies go;
  // `eachBone` sees every bone of `to` that took a pose.
  static void copyPose(hv::Transform& from, hv::Transform& to, const std::function<void(hv::GameObject&)>& eachBone);
};
