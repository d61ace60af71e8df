#pragma once
// The school's ambience loop: it fades to full outdoors and out indoors over a second of game
// time, and plays at a tenth of full volume at most.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class AudioSource;
}

class AmbienceSoundScript : public hv::Component {
 public:
  static constexpr float kMaxVolume = 0.1f;

  hv::Ref<hv::AudioSource> ambienceAudioSource;
  float lerpval = 1.0f;
  bool isOutside = true;

  float LerpVal() const { return lerpval; }
  void LerpVal(float v);

  void update() override;
};
