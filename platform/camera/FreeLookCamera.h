#pragma once
// A third-person camera orbiting its follow target. The horizontal axis turns it round the
// target (degrees, world heading); the vertical axis (0 to 1) moves it from the bottom orbit
// through the middle one to the top one, each a height above the target and a radius around
// it. Callers feed the axes: a held input per frame (scaled by the axis speed and the frame
// time), a movement input per frame (scaled by the speed only), or a change of the value itself.
#include <array>

#include "platform/camera/VirtualCamera.h"

namespace hv {

struct AxisState {
  // A delta input moves the value as far as the same held input would in this time, however
  // long the frame: the speeds were tuned with the mouse at 60 frames a second.
  static constexpr float kDeltaInputSeconds = 1.0f / 60.0f;

  float value = 0;
  float maxSpeed = 300;       // value units per second at full input
  bool invertInput = false;
  float inputAxisValue = 0;   // this frame's held input (a stick), usually -1 to 1
  float inputAxisDelta = 0;   // this frame's movement input (the mouse), an amount, not a rate
  float minValue = -180;
  float maxValue = 180;
  bool wrap = true;           // past one end comes round at the other (headings)
  void update(float dt);
};

class FreeLookCamera : public VirtualCamera {
 public:
  struct Orbit {
    float height;
    float radius;
  };

  FreeLookCamera();

  AxisState xAxis;
  AxisState yAxis;
  std::array<Orbit, 3> orbits{{{4.5f, 1.75f}, {2.5f, 3.0f}, {0.4f, 1.3f}}};  // top, middle, bottom

  // The orbit at a vertical axis value.
  Orbit orbitAt(float y) const;

 protected:
  CameraState computeState(float dt) override;
};

}  // namespace hv
