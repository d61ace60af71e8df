/*
 * Drives one main voice and a list of one-shots, turning calls on the source into start, pause and
 * stop messages for the system's output. startVoice and endVoice carry a voice's active flag and
 * its messages, while the system advances its time each frame and ends it. Without a system a
 * voice still becomes active, but has id 0 and reaches no output.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hv {

AudioSource::~AudioSource() {
  if (system_) system_->removeSource(this);
}

AudioSystem* AudioSource::audio() const { return system_; }

void AudioSource::onEnable() {
  // Registration comes before play(), because startVoice needs system_ to get an id and reach the
  // output.
  if (AudioSystem* s = engine().system<AudioSystem>()) s->addSource(this);
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  // Voices are stopped while system_ is still set; after removeSource the output could no longer
  // be told.
  stop();
  if (system_) system_->removeSource(this);
}

void AudioSource::onDestroy() {
  stop();
  if (system_) system_->removeSource(this);
}

void AudioSource::startVoice(Voice& v) {
  AudioSystem* s = audio();
  v.id = s ? s->newVoiceId() : 0;
  v.active = true;
  if (!s) return;
  AudioVoice av;
  av.id = v.id;
  av.clip = v.clip;
  av.source = gameObject().name();
  av.group = outputAudioMixerGroup ? outputAudioMixerGroup->name() : std::string();
  s->hear(*this, v.scale, av.volume, av.pan);
  av.pitch = std::max(0.0f, pitch);
  av.loop = v.loop;
  av.oneShot = v.oneShot;
  av.offset = v.time;
  av.startedAt = s->now();
  av.frame = engine().time().frameCount;
  // Remembers what the output was told, so that postLateUpdate sends an update only when something
  // has changed.
  v.sentVolume = av.volume;
  v.sentPan = av.pan;
  v.sentPitch = av.pitch;
  s->output().start(av);
}

void AudioSource::endVoice(Voice& v, bool finished) {
  // Makes a second end harmless: the output hears of one stop per voice.
  if (!v.active) return;
  v.active = false;
  if (AudioSystem* s = audio()) s->output().stop(v.id, finished);
  v.clip.reset();
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    Log::warning("audio source on '{}' cannot play while it is disabled", gameObject().name());
    return;
  }
  endVoice(main_, false);
  paused_ = false;
  // With no clip set, play() has still ended the main clip that was sounding.
  if (!clip) return;
  main_.clip = clip;
  main_.time = 0;
  main_.scale = 1;
  main_.oneShot = false;
  main_.loop = loop;
  startVoice(main_);
}

void AudioSource::stop() {
  endVoice(main_, false);
  for (auto& v : oneShots_) endVoice(v, false);
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::pause() {
  if (paused_ || !isPlaying()) return;
  paused_ = true;
  if (AudioSystem* s = audio()) {
    if (main_.active) s->output().pause(main_.id, true);
    for (auto& v : oneShots_) s->output().pause(v.id, true);
  }
}

void AudioSource::unPause() {
  if (!paused_) return;
  paused_ = false;
  if (AudioSystem* s = audio()) {
    if (main_.active) s->output().pause(main_.id, false);
    for (auto& v : oneShots_) s->output().pause(v.id, false);
  }
}

bool AudioSource::isPlaying() const {
  if (paused_) return false;
  return main_.active || std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.active; });
}

void AudioSource::playOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Log::warning("audio source on '{}' was given no clip to play once", gameObject().name());
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::warning("audio source on '{}' cannot play while it is disabled", gameObject().name());
    return;
  }
  Voice v;
  v.clip = std::move(oneShot);
  // Negative scales become 0 and non-finite ones 1. Values above 1 are kept.
  v.scale = std::isfinite(volumeScale) ? std::max(0.0f, volumeScale) : 1.0f;
  v.oneShot = true;
  oneShots_.push_back(std::move(v));
  // Starts the stored element, not the local voice, so that the id and the sent values are written
  // where later calls look for them.
  startVoice(oneShots_.back());
}

float AudioSource::time() const { return main_.active ? static_cast<float>(main_.time) : 0.0f; }

void AudioSource::setTime(float seconds) {
  if (!main_.active || !std::isfinite(seconds)) return;
  double len = main_.clip ? main_.clip->length() : 0.0;
  // Clamped to the clip: 9 s into a 5 s clip becomes 5 s, and the next advance then ends it or
  // wraps it round.
  main_.time = std::clamp(static_cast<double>(seconds), 0.0, len);
  // The output restarts the sound from the new place.
  if (AudioSystem* s = audio()) {
    // Stops the output directly because endVoice would also let go of the clip, which startVoice
    // needs. The restarted sound gets a new id, so one read earlier from voiceId() no longer
    // matches.
    s->output().stop(main_.id, false);
    startVoice(main_);
  }
}

float AudioSource::audibleVolume() const {
  float v = 0, pan = 0;
  if (AudioSystem* s = audio()) s->hear(*this, 1.0f, v, pan);
  return v;
}

}  // namespace hv
