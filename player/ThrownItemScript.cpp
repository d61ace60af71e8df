#include "player/ThrownItemScript.h"

#include "platform/core/GameObject.h"

void ThrownItemScript::OnImpact(float impulse) {
  if (!(impulse > kAudibleImpulse)) return;
  if (countOfCollisions++ == 0 && makeNoise) makeNoise(transform().position(), kNoiseRadius);
}
