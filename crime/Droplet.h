#pragma once
// A falling drop of blood: it sinks at one metre per second until it meets a floor, where it lays
// a pool, or a pool, which grows. A drop that meets neither (over a stairwell, off the grounds)
// is gone after ten seconds, so none pile up.
#include <string>

#include "crime/BloodScript.h"
#include "platform/core/Component.h"

class Droplet : public hv::Component {
 public:
  static constexpr float kFallSpeed = 1.0f;
  static constexpr float kLongestFall = 10.0f;
  static constexpr float kSweepLead = 0.1f;

  // The pool template.
  std::string bloodPondObject = BloodScript::kPondTemplate;

  void update() override;

  float fallen() const { return fallen_; }

 private:
  float fallen_ = 0;
};
