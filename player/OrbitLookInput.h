#pragma once
// Feeds the orbit camera's axes from the Look action (mouse movement and the right stick), the
// input the rig itself would read from its scene reference. Phones orbit with the look pad
// instead, which changes the axis values directly.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class FreeLookCamera;
}
class PlayerMovement;

class OrbitLookInput : public hv::Component {
 public:
  hv::Ref<hv::FreeLookCamera> rig;
  // Look gives pixels for the mouse and -1..1 for the stick; the scene evens them out here.
  float xScale = 1.0f;
  float yScale = 1.0f;
  // A pixel of mouse movement turns as far as a full stick lean does in half a millisecond:
  // about 0.15 degrees at the orbit's default speed, and the whole height of the orbit in about
  // a thousand pixels, so a hand's sweep of the mouse turns the player round once.
  static constexpr float kMouseScale = 0.03f;

  OrbitLookInput();
  ~OrbitLookInput() override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  std::unique_ptr<PlayerMovement> playerInput_;
};
