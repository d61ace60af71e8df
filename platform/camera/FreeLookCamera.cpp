/*
 * Places a camera on an orbit round its follow target. Each computation first advances both axes
 * by the frame's input, then turns the vertical value into a height and radius, swings that offset
 * to the horizontal heading and aims at the target. With no follow target the base class gives the
 * pose, though the axes have still moved.
 */
#include "platform/camera/FreeLookCamera.h"

#include <cmath>

namespace hv {

void AxisState::update(float dt) {
  float input = invertInput ? -inputAxisValue : inputAxisValue;
  value += input * maxSpeed * dt;
  // A frame that passes no time (paused) turns nothing, whatever the mouse did.
  if (dt > 0) value += (invertInput ? -inputAxisDelta : inputAxisDelta) * maxSpeed * kDeltaInputSeconds;
  if (wrap) {
    float span = maxValue - minValue;
    // From -180 to 180, a value of 190 lies 370 past the minimum, which repeats to 10 and gives
    // -170.
    if (span > 0) value = minValue + repeat(value - minValue, span);
  } else {
    value = clamp(value, minValue, maxValue);
  }
}

FreeLookCamera::FreeLookCamera() {
  yAxis.value = 0.5f;
  yAxis.maxSpeed = 2.0f;
  yAxis.minValue = 0;
  yAxis.maxValue = 1;
  yAxis.wrap = false;
  // Pushing the stick up lowers the camera to look up: the vertical axis runs inverted.
  yAxis.invertInput = true;
}

FreeLookCamera::Orbit FreeLookCamera::orbitAt(float y) const {
  y = clamp01(y);
  const Orbit& top = orbits[0];
  const Orbit& mid = orbits[1];
  const Orbit& bot = orbits[2];
  if (y < 0.5f) {
    // At y 0.25, t is 0.5: with the default orbits, height 1.45 and radius 2.15.
    float t = y / 0.5f;
    return {hv::lerp(bot.height, mid.height, t), hv::lerp(bot.radius, mid.radius, t)};
  }
  float t = (y - 0.5f) / 0.5f;
  return {hv::lerp(mid.height, top.height, t), hv::lerp(mid.radius, top.radius, t)};
}

CameraState FreeLookCamera::computeState(float dt) {
  xAxis.update(dt);
  yAxis.update(dt);
  Transform* f = follow();
  if (!f) return VirtualCamera::computeState(dt);
  Orbit o = orbitAt(yAxis.value);
  Vec3 pos = f->position() + Quat::angleAxis(xAxis.value, Vec3::up()) * Vec3{0, o.height, -o.radius};
  Transform* aim = aimTarget();
  Vec3 d = aim->position() - pos;
  // A camera practically on its aim point has no direction to look in, so it keeps its present
  // rotation.
  Quat rot = d.sqrLength() > 1e-10f ? Quat::lookRotation(d) : transform().rotation();
  return lens(pos, rot);
}

}  // namespace hv
