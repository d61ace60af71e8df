#pragma once
// A third-person camera orbiting its follow target. The horizontal axis turns it round the
// target (degrees, world heading); the vertical axis (0 to 1) moves it from the bottom orbit
// through the middle one to the top one, each a height above the target and a radius around
// it. Callers feed the axes: either an input value per frame, scaled by the axis speed, or a
// change of the value itself.
#include <array>

#include "platform/camera/VirtualCamera.h"

namespace hv {

struct AxisState {
  float value = 0;
  float maxSpeed = 300;       // value units per second at full input
  bool invertInput = false;
  float inputAxisValue = 0;   // this frame's input, usually -1 to 1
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
