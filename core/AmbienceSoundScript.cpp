/*
 * Moves a level between 0 and 1 by each frame's deltaTime, up or down as isOutside says; 0.5 gives
 * volume 0.05.
 */
#include "core/AmbienceSoundScript.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

void AmbienceSoundScript::LerpVal(float v) { lerpval = std::clamp(v, 0.0f, 1.0f); }

void AmbienceSoundScript::update() {
  const float step = engine().time().deltaTime;
  LerpVal(isOutside ? lerpval + step : lerpval - step);
  if (hv::AudioSource* a = ambienceAudioSource.live()) a->volume = lerpval * kMaxVolume;
}
