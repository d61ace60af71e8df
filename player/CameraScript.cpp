/*
 * Follows one pointer from press to release and adds its movement to the orbit camera's axes each
 * frame. Sensitivity is stored raw and clamped whenever it is read.
 */
#include "player/CameraScript.h"

#include <cmath>

#include "core/GameServices.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "player/PlayerMovement.h"

CameraScript::CameraScript() = default;
CameraScript::~CameraScript() = default;

// The pad reads no action, but holds its own copy like every reader so that enabling and
// disabling it behaves the same as for the others.
void CameraScript::awake() { playerInput_ = std::make_unique<PlayerMovement>(engine()); }

void CameraScript::onEnable() {
  if (playerInput_) playerInput_->Enable();
}

void CameraScript::onDisable() {
  if (playerInput_) playerInput_->Disable();
  // A release may not arrive while disabled, and the drag would otherwise resume on enabling.
  dragging_ = false;
}

float CameraScript::ClampSensitivity(float num) {
  // NaN fails every comparison, so clamping alone could let it through.
  if (std::isnan(num)) return kMinSensitivity;
  return hv::clamp(num, kMinSensitivity, kMaxSensitivity);
}

float CameraScript::Sensitivity() const { return ClampSensitivity(sensitivity_); }

void CameraScript::SetSensitivity(float num) {
  sensitivity_ = num;
  const float s = Sensitivity();
  // At sensitivity 50 the speeds are 49.5 * 0.8 = 39.6 and 49.5 * 0.005 = 0.2475.
  if (cam) cam->setAxisMaxSpeeds((s - 0.5f) * kHorizontalSpeedPerStep, (s - 0.5f) * kVerticalSpeedPerStep);
}

void CameraScript::onPointerDown(hv::PointerEventData& e) {
  dragging_ = true;
  pointerId_ = e.pointerId;
}

void CameraScript::onPointerUp(hv::PointerEventData& e) {
  // Lifting another finger does not end the drag; the latest one pressed owns it.
  if (e.pointerId == pointerId_) dragging_ = false;
}

hv::Vec2 CameraScript::deltaOf(int pointer) const {
  if (pointerDelta) return pointerDelta(pointer);
  hv::InputSystem* input = engine().system<hv::InputSystem>();
  if (!input) return {};
  const hv::InputDevices& d = input->devices();
  if (pointer == hv::PointerEventData::kMousePointerId) return d.mouseDelta();
  for (const hv::Touch& t : d.touches())
    if (t.id == pointer) return t.delta;
  return {};
}

void CameraScript::update() {
  if (!dragging_ || !cam) return;
  const hv::Vec2 d = deltaOf(pointerId_);
  PauseMenuPort& menu = *GameServices::of(engine()).pauseMenu;
  const bool flipX = menu.invertX();
  const bool flipY = menu.invertY();
  const float dx = flipX ? -d.x : d.x;
  // Only the vertical drag is scaled here: 10 units give 0.2 at sensitivity 50, but 10 at 99.
  const float dy = (flipY ? d.y : -d.y) / (100.0f - Sensitivity());
  cam->setAxisValues(cam->xAxisValue() + dx, cam->yAxisValue() + dy);
}
