#pragma once
// Hair and cloth bones that swing after the body: each bone's tip is a damped spring pulled
// back toward the bone's rest direction, with optional gravity, stepped in late update (after
// the animation) in scaled time. Switched off it puts the bones back at rest.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace hv {

struct SpringBoneSettings {
  float stiffness = 1.0f;  // pull toward the rest direction, per second
  float drag = 0.4f;       // share of the tip's motion lost each step, 0..1
  Vec3 gravityDir{0, -1, 0};
  float gravityPower = 0;  // metres per second of pull along gravityDir
  float tipLength = 0.07f; // tip distance of a bone without children, in its own axis
};

class SpringBoneHair : public Component {
 public:
  void setSettings(const SpringBoneSettings& s) { settings_ = s; }
  const SpringBoneSettings& settings() const { return settings_; }
  // Every bone under each root swings (the roots themselves stay driven by their parents).
  void addRoot(Transform* root);
  void clearRoots();
  // Takes the current local pose as rest and the tips at rest, so no swing is left over.
  void setup();
  std::size_t jointCount() const { return joints_.size(); }
  // Largest angle, in degrees, of any bone away from its rest rotation.
  float maxAngleFromRest() const;

  void start() override;
  void lateUpdate() override;
  void onDisable() override;

 private:
  struct Joint {
    Ref<GameObject> bone;
    Quat restLocal;
    Vec3 axis;      // local direction to the tip
    float length = 0;
    Vec3 tip, prevTip;
  };
  void collect(Transform* t, bool isRoot);
  void restorePose();

  SpringBoneSettings settings_;
  std::vector<Ref<GameObject>> roots_;
  std::vector<Joint> joints_;
  bool ready_ = false;
};

}  // namespace hv
