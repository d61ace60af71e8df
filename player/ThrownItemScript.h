#pragma once
// On a thrown tool: its first hard landing makes a noise NPCs can hear; the bounces and slides
// after it are only counted.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class ThrownItemScript : public hv::Component {
 public:
  // A hit must be harder than this (impulse size) to be heard.
  static constexpr float kAudibleImpulse = 3.0f;
  static constexpr float kNoiseRadius = 9.0f;
  static inline const std::string kThrownItemNoise = "ThrownItem";

  int countOfCollisions = 0;

  // One contact of the tool with the world, with the size of its impulse.
  void OnImpact(float impulse);
  void onCollisionEnter(const hv::Collision& c) override;
};
