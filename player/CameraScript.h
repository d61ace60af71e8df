#pragma once
// The look pad of phones: a finger dragged across it orbits the third-person camera.
#include <functional>
#include <memory>

#include "platform/core/Component.h"
#include "platform/ui/PointerHandlers.h"
#include "player/PlayerRigLinks.h"

class PlayerMovement;

class CameraScript : public hv::Component, public hv::PointerDownHandler, public hv::PointerUpHandler {
 public:
  // The settings slider should stay inside this range; a stored value outside it (an old or a
  // hand-edited preference) is pulled in when read, since 100 would divide the vertical drag by
  // zero and anything above it, or below one half, would turn the camera the wrong way.
  static constexpr float kMinSensitivity = 1.0f;
  static constexpr float kMaxSensitivity = 99.0f;
  static constexpr float kHorizontalSpeedPerStep = 0.8f;
  static constexpr float kVerticalSpeedPerStep = 0.005f;

  std::shared_ptr<PlayerOrbitCamera> cam;
  // Where a pointer moved this frame; by default the input devices' touch or mouse delta.
  std::function<hv::Vec2(int pointerId)> pointerDelta;

  CameraScript();
  ~CameraScript() override;

  void SetSensitivity(float num);
  float storedSensitivity() const { return sensitivity_; }
  // The stored value as the camera uses it, inside the safe range.
  float Sensitivity() const;
  static float ClampSensitivity(float num);

  bool dragging() const { return dragging_; }
  int pointerId() const { return pointerId_; }

  void onPointerDown(hv::PointerEventData& e) override;
  void onPointerUp(hv::PointerEventData& e) override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  hv::Vec2 deltaOf(int pointer) const;

  std::unique_ptr<PlayerMovement> playerInput_;
  float sensitivity_ = 50.0f;
  bool dragging_ = false;
  int pointerId_ = hv::PointerEventData::kMousePointerId;
};
