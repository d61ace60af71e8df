/*
 * Moves the object towards its destination each frame and records the velocity that results.
 */
#include "npc/StraightLineAgent.h"

#include "platform/core/Engine.h"

void StraightLineAgent::update() {
  float dt = engine().time().deltaTime;
  hv::Vec3 pos = transform().position();
  if (!hasPath_ || stopped_ || dt <= 0) {
    velocity_ = {};
    return;
  }
  hv::Vec3 to = destination_ - pos;
  // Height is ignored, so the agent stays on its own level.
  to.y = 0;
  float dist = to.length();
  if (dist <= stoppingDistance + 1e-4f) {
    velocity_ = {};
    return;
  }
  float step = speed_ * dt;
  if (step >= dist) {
    transform().setPosition(pos + to);
    // The last step is shortened: at speed 1.5 and dt 0.1, a remaining 0.1 gives velocity 1.0.
    velocity_ = to / dt;
    return;
  }
  velocity_ = to.normalized() * speed_;
  transform().setPosition(pos + velocity_ * dt);
}
