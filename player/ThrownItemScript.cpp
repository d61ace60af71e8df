/*
 * Feeds collision impulses to OnImpact, which counts those above the threshold.
 */
#include "player/ThrownItemScript.h"

#include "core/GameServices.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void ThrownItemScript::OnImpact(float impulse) {
  // Exactly 3 is still too soft, and the negated test drops NaN.
  if (!(impulse > kAudibleImpulse)) return;
  if (countOfCollisions++ == 0) GameServices::of(engine()).noise->make(kThrownItemNoise, kNoiseRadius, transform().position());
}

void ThrownItemScript::onCollisionEnter(const hv::Collision& c) { OnImpact(c.impulse); }
