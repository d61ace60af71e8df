/*
 * Steps a value toward a target one frame at a time and copies poses between hierarchies. The
 * angle version only moves the target, then shares the plain spring.
 */
#include "player/PlayerMath.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

float PlayerMath::smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
  // Keeps the division below away from zero.
  smoothTime = std::max(0.0001f, smoothTime);
  if (dt <= 0) return current;
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x) without calling it: x = 0.2 gives 1 / 1.2211, about 0.819.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Caps the gap the spring feels: with maxSpeed 5 and smoothTime 0.2, a gap of 3 counts as 1.
  float change = std::isinf(maxChange) ? current - target : hv::clamp(current - target, -maxChange, maxChange);
  target = current - change;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never past the target: a large frame would otherwise swing the character beyond it.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    velocity = (output - originalTarget) / dt;
  }
  return output;
}

float PlayerMath::smoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
  // From 350 to 10 degrees the target becomes 370, so the angle rises by 20; the result may leave
  // 0..360.
  target = current + hv::deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
}

void PlayerMath::copyPose(hv::Transform& from, hv::Transform& to, const std::function<void(hv::GameObject&)>& eachBone) {
  to.setPositionAndRotation(from.position(), from.rotation());
  if (eachBone) eachBone(to.gameObject());
  const int n = std::min(from.childCount(), to.childCount());
  for (int i = 0; i < n; ++i) {
    hv::Transform* a = from.child(i);
    hv::Transform* b = to.child(i);
    // A missing child ends the loop, so its later siblings keep their pose too.
    if (!a || !b) break;
    copyPose(*a, *b, eachBone);
  }
}
