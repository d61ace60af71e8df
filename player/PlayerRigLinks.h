#pragma once
// What the player controller needs from the capsule, the model's animator and the orbit camera,
// each as a small interface. The controller works the same
// whichever implementation sits behind them: the engine's own components in the game, plain
// recorders in tests.
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace hv {
class GameObject;
class Transform;
}  // namespace hv

// The capsule that carries the player through the level.
class PlayerMotor {
 public:
  virtual ~PlayerMotor() = default;
  virtual void move(const hv::Vec3& displacement) = 0;
  virtual bool isGrounded() const = 0;
  // What the last move achieved, per second.
  virtual hv::Vec3 velocity() const = 0;
};

// The animator of the character model; the model is the object it sits on.
class PlayerAnimator {
 public:
  virtual ~PlayerAnimator() = default;
  virtual hv::GameObject* model() const = 0;
  virtual void setBool(std::string_view name, bool value) = 0;
  virtual bool getBool(std::string_view name) const = 0;
  virtual void setTrigger(std::string_view name) = 0;
  virtual void setLayerWeight(int layer, float weight) = 0;
  virtual float layerWeight(int layer) const = 0;
  virtual void crossFadeInFixedTime(std::string_view state, float seconds) = 0;
  virtual void play(std::string_view state) = 0;
};

// The third-person orbit rig: two axes the player drags, and the point it looks at.
class PlayerOrbitCamera {
 public:
  virtual ~PlayerOrbitCamera() = default;
  virtual void setEnabled(bool enabled) = 0;
  virtual bool enabled() const = 0;
  virtual float xAxisValue() const = 0;
  virtual float yAxisValue() const = 0;
  virtual void setAxisValues(float x, float y) = 0;
  virtual void setAxisMaxSpeeds(float x, float y) = 0;
  virtual void setLookAt(hv::Transform* target) = 0;
};
