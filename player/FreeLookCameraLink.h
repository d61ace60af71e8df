#pragma once
// The player controller's and the look pad's view of the engine's orbit camera.
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "player/PlayerRigLinks.h"

class FreeLookCameraLink : public PlayerOrbitCamera {
 public:
  explicit FreeLookCameraLink(hv::FreeLookCamera* c) : camera_(c) {}
  hv::FreeLookCamera* camera() const { return camera_.live(); }

  void setEnabled(bool enabled) override { if (auto* c = camera()) c->setEnabled(enabled); }
  bool enabled() const override { auto* c = camera(); return c && c->enabled(); }
  float xAxisValue() const override { auto* c = camera(); return c ? c->xAxis.value : 0.0f; }
  float yAxisValue() const override { auto* c = camera(); return c ? c->yAxis.value : 0.0f; }
  // The heading wraps round and the height stays between the bottom and top orbits at once, so
  // a reader in the same frame never sees a value the rig would not show.
  void setAxisValues(float x, float y) override {
    if (auto* c = camera()) {
      c->xAxis.value = x;
      c->yAxis.value = y;
      c->xAxis.update(0);
      c->yAxis.update(0);
    }
  }
  void setAxisMaxSpeeds(float x, float y) override {
    if (auto* c = camera()) {
      c->xAxis.maxSpeed = x;
      c->yAxis.maxSpeed = y;
    }
  }
  void setLookAt(hv::Transform* target) override { if (auto* c = camera()) c->setLookAt(target); }

 private:
  hv::Ref<hv::FreeLookCamera> camera_;
};
