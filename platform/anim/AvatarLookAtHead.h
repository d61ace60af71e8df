#pragma once
// Turns an avatar's head bone toward a target, within limits, blended by a weight. It works on
// top of whatever posed the head this frame (an animator, or nothing, in which case the pose the
// head had before the first turn is the base), so turning never accumulates frame over frame.
// By default it runs in the update; set updateLate when an animator poses the head, so the turn
// comes after the animation.
#include <string>

#include "platform/anim/HumanoidBones.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {

class AvatarLookAtHead : public Component {
 public:
  // Null releases the head, fixed point included.
  void setTarget(Transform* target);
  Transform* target() const;
  // A fixed point, used while no target transform is set.
  void setTargetPosition(const Vec3& p);
  void clearTarget();
  bool hasTarget() const;
  void setWeight(float w) { weight_ = clamp01(w); }
  float weight() const { return weight_; }
  void setHead(Transform* head);
  Transform* head();  // found by the humanoid head bone's name below the object when not set
  void setLimits(float yawDegrees, float pitchDegrees) { yawLimit_ = yawDegrees, pitchLimit_ = pitchDegrees; }
  void setUpdateLate(bool late) { late_ = late; }
  bool updateLate() const { return late_; }

  void update() override;
  void lateUpdate() override;
  void onDisable() override;

 private:
  void apply();

  Ref<GameObject> target_;
  Vec3 targetPos_;
  bool hasPos_ = false;
  Ref<GameObject> head_;
  float weight_ = 1;
  float yawLimit_ = 70;
  float pitchLimit_ = 40;
  bool late_ = false;
  bool wrote_ = false;
  Quat written_;
  Quat base_;
};

}  // namespace hv
