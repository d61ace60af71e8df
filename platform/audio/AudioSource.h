#pragma once
// A sound emitter on a scene object. Its main clip plays with play() and stops with stop();
// one-shots layer over it and over each other. Playback runs on real time (a paused game
// still hears its music) at `pitch` times normal speed, so a clip of length L ends after
// L / pitch seconds. isPlaying() is true while the main clip or any one-shot sounds.
//
// Loudness: volume x one-shot scale x mixer group gain x distance gain, 0 when muted. With
// spatialBlend 1 the distance gain is 1 up to minDistance, then falls (1/d for Logarithmic,
// straight for Linear) and is 0 beyond maxDistance; spatialBlend 0 ignores distance.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace hv {

class AudioSystem;

enum class AudioRolloff { Logarithmic, Linear };

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  float spatialBlend = 0.0f;  // 0 2D, 1 fully 3D
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  AudioRolloff rolloffMode = AudioRolloff::Logarithmic;

  ~AudioSource() override;

  // From the start of `clip`, replacing the main clip if it sounds; one-shots go on.
  void play();
  // The main clip and every one-shot.
  void stop();
  void pause();
  void unPause();
  bool isPaused() const { return paused_; }
  bool isPlaying() const;
  void playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  // Seconds into the main clip.
  float time() const;
  void setTime(float seconds);

  // What reaches the listener at scale 1 (for tests and the output).
  float audibleVolume() const;
  // Id of the main clip's sound while it plays, 0 otherwise.
  std::uint64_t voiceId() const { return main_.active ? main_.id : 0; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  struct Voice {
    std::uint64_t id = 0;
    std::shared_ptr<AudioClip> clip;
    double time = 0;
    float scale = 1;
    bool active = false;
    bool oneShot = false;
    bool loop = false;
    float sentVolume = -1, sentPan = 0, sentPitch = 1;
  };
  AudioSystem* audio() const;
  void startVoice(Voice& v);
  void endVoice(Voice& v, bool finished);

  Voice main_;
  std::vector<Voice> oneShots_;
  bool paused_ = false;
  AudioSystem* system_ = nullptr;  // while registered
};

}  // namespace hv
