#include "player/OrbitLookInput.h"

#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "player/PlayerMovement.h"

OrbitLookInput::OrbitLookInput() = default;
OrbitLookInput::~OrbitLookInput() = default;

void OrbitLookInput::awake() { playerInput_ = std::make_unique<PlayerMovement>(engine()); }

void OrbitLookInput::onEnable() {
  if (playerInput_) playerInput_->Enable();
}

void OrbitLookInput::onDisable() {
  if (playerInput_) playerInput_->Disable();
  // A rig left with last frame's input would keep turning on its own.
  if (hv::FreeLookCamera* r = rig.live()) r->xAxis.inputAxisValue = r->yAxis.inputAxisValue = 0;
}

void OrbitLookInput::update() {
  hv::FreeLookCamera* r = rig.live();
  if (!r || !playerInput_) return;
  const hv::Vec2 look = playerInput_->PlayerMovementMap().Look().readValue<hv::Vec2>();
  r->xAxis.inputAxisValue = look.x * xScale;
  r->yAxis.inputAxisValue = look.y * yScale;
}
