#include "player/ThrownItemScript.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

void ThrownItemScript::OnImpact(float impulse) {
  if (!(impulse > kAudibleImpulse)) return;
  if (countOfCollisions++ == 0 && makeNoise) makeNoise(transform().position(), kNoiseRadius);
}

void ThrownItemScript::onCollisionEnter(const hv::Collision& c) { OnImpact(c.impulse); }
