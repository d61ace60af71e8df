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
  if (hv::FreeLookCamera* r = rig.live()) {
    r->xAxis.inputAxisValue = r->yAxis.inputAxisValue = 0;
    r->xAxis.inputAxisDelta = r->yAxis.inputAxisDelta = 0;
  }
}

void OrbitLookInput::update() {
  hv::FreeLookCamera* r = rig.live();
  if (!r || !playerInput_) return;
  const auto& action = playerInput_->PlayerMovementMap().Look();
  const hv::Vec2 look = action.readValue<hv::Vec2>();
  // The mouse gives how far it moved this frame, the stick how far it leans: the first turns
  // the camera by that much, the second at a rate.
  const bool moved = action.valueIsDelta();
  r->xAxis.inputAxisValue = moved ? 0.0f : look.x * xScale;
  r->yAxis.inputAxisValue = moved ? 0.0f : look.y * yScale;
  r->xAxis.inputAxisDelta = moved ? look.x * xScale * kMouseScale : 0.0f;
  r->yAxis.inputAxisDelta = moved ? look.y * yScale * kMouseScale : 0.0f;
}
