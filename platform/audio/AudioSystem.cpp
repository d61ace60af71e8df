/*
 * Holds the registered sources and listeners, the clip cache and the output. Early in a frame it
 * moves each unpaused source's voices on and ends those that are over; late in the frame, after
 * game code has moved things, it works out their loudness again, sends the output what changed and
 * closes the frame. Sources and listeners are raw pointers that unregister themselves, and the
 * destructor clears their links back.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Files.h"
#include "platform/data/Resources.h"

namespace hv {
namespace {

struct DefinedClip {
  float seconds;
  float hz;
};

// One table for the whole process, shared by every AudioSystem. As a function-local static it is
// built on first use, so a definition may come from another static initialiser.
std::map<std::string, DefinedClip>& definedClips() {
  static std::map<std::string, DefinedClip> m;
  return m;
}

}  // namespace

HV_REGISTER_SYSTEM(AudioSystem, AudioSystem::kPriority);

AudioSystem::AudioSystem(Engine& e)
    : System(e), output_(std::make_unique<RecordingAudioOutput>()), clips_(std::make_shared<std::map<std::string, std::shared_ptr<AudioClip>>>()) {
  // The releaser may outlive this system, so it holds the cache weakly and reports 0 once the
  // cache is gone. Capturing `this` would leave it a dangling pointer.
  std::weak_ptr<std::map<std::string, std::shared_ptr<AudioClip>>> cache = clips_;
  e.resources().addReleaser([cache] {
    auto c = cache.lock();
    if (!c) return 0;
    int n = 0;
    for (auto it = c->begin(); it != c->end();) {
      // A count of 1 means the cache is the only holder. A clip held by a source or by game code
      // has a higher count and stays.
      if (it->second.use_count() == 1) {
        it = c->erase(it);
        n++;
      } else {
        ++it;
      }
    }
    return n;
  });
}

// Sources and listeners can be destroyed after the system; with a null link their destructors skip
// the unregistering call.
AudioSystem::~AudioSystem() {
  for (AudioSource* s : sources_) s->system_ = nullptr;
  for (AudioListener* l : listeners_) l->system_ = nullptr;
}

AudioSystem* AudioSystem::current() {
  Engine* e = Engine::currentOrNull();
  return e ? e->system<AudioSystem>() : nullptr;
}

RecordingAudioOutput* AudioSystem::recording() const { return dynamic_cast<RecordingAudioOutput*>(output_.get()); }

// Unscaled time, so start times keep to the real clock when game time is slowed or stopped.
double AudioSystem::now() const { return engine().time().unscaledTime; }

void AudioSystem::setOutput(std::unique_ptr<AudioOutput> output) {
  // The output is never null, which lets the other methods use it without a check; passing null
  // goes back to recording.
  if (!output) output = std::make_unique<RecordingAudioOutput>();
  output_ = std::move(output);
  for (AudioSource* s : sources_) {
    // Replays each active voice into the new output under its old id, with the offset at its
    // present time. A voice 3 s into its clip starts there at 3 s.
    auto resend = [&](AudioSource::Voice& v) {
      if (!v.active) return;
      AudioVoice av;
      av.id = v.id;
      av.clip = v.clip;
      av.source = s->gameObject().name();
      av.group = s->outputAudioMixerGroup ? s->outputAudioMixerGroup->name() : std::string();
      hear(*s, v.scale, av.volume, av.pan);
      av.pitch = std::max(0.0f, s->pitch);
      av.loop = v.loop;
      av.oneShot = v.oneShot;
      av.offset = v.time;
      av.startedAt = now();
      av.frame = engine().time().frameCount;
      output_->start(av);
      // A paused source still has active voices, so they are started first and then paused,
      // leaving the new output able to resume them.
      if (s->paused_) output_->pause(v.id, true);
    };
    resend(s->main_);
    for (auto& v : s->oneShots_) resend(v);
  }
}

// A later definition replaces an earlier one, but a clip already in the cache keeps its length and
// pitch until it is released.
void AudioSystem::defineClip(const std::string& path, float seconds, float hz) { definedClips()[path] = {seconds, hz}; }

// Tries the cache, then the file, then a defined tone, then the default tone. A file that can be
// read therefore wins over a definition, and the result is never null.
std::shared_ptr<AudioClip> AudioSystem::loadClip(const std::string& path) {
  if (auto it = clips_->find(path); it != clips_->end()) return it->second;
  std::shared_ptr<AudioClip> clip;
  // Keeps lookups inside the audio folder. The test is for two dots anywhere, so a name such as
  // "a..b" is refused too. This return bypasses the cache, so each such request logs again.
  if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
    Log::error("audio clip path '{}' is not a resource path; a silent {} s clip stands in", path, kMissingClipLength);
    return AudioClip::makeTone(path, kMissingClipLength);
  }
  std::string file = engine().resources().pathOf("audio/" + path + ".wav");
  std::string why;
  if (auto text = Files::readRegularFile(file, kMaxClipFileBytes, &why)) {
    std::vector<std::uint8_t> bytes(text->begin(), text->end());
    std::string error;
    clip = AudioClip::fromWav(path, bytes, &error);
    if (!clip) Log::error("audio clip '{}' at {} is unreadable ({}); a generated tone stands in", path, file, error);
  } else if (why != Files::kNotFound) {
    Log::error("audio clip '{}' at {} cannot be read: {}; a generated tone stands in", path, file, why);
  }
  if (!clip) {
    auto def = definedClips().find(path);
    if (def != definedClips().end()) {
      clip = AudioClip::makeTone(path, def->second.seconds, def->second.hz);
    } else {
      Log::warning("audio clip '{}' has no file at {}; a generated {} s tone stands in", path, file, kMissingClipLength);
      clip = AudioClip::makeTone(path, kMissingClipLength);
    }
  }
  (*clips_)[path] = clip;
  return clip;
}

bool AudioSystem::releaseClip(const std::string& path) { return clips_->erase(path) > 0; }

bool AudioSystem::releaseClip(const std::shared_ptr<AudioClip>& clip) {
  // Compares by identity, so a different clip with the same name does not match.
  for (auto it = clips_->begin(); it != clips_->end(); ++it)
    if (it->second == clip) {
      clips_->erase(it);
      return true;
    }
  return false;
}

int AudioSystem::releaseUnusedClips() {
  int n = 0;
  for (auto it = clips_->begin(); it != clips_->end();) {
    if (it->second.use_count() == 1) {
      it = clips_->erase(it);
      n++;
    } else {
      ++it;
    }
  }
  return n;
}

void AudioSystem::addSource(AudioSource* s) {
  // Enabling twice must not list a source twice, or its voices would advance two steps a frame.
  if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
  s->system_ = this;
}

void AudioSystem::removeSource(AudioSource* s) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end());
  s->system_ = nullptr;
}

void AudioSystem::addListener(AudioListener* l) {
  if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) listeners_.push_back(l);
  l->system_ = this;
}

void AudioSystem::removeListener(AudioListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
  l->system_ = nullptr;
}

// Registration order decides between several enabled listeners.
AudioListener* AudioSystem::listener() const {
  for (AudioListener* l : listeners_)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

// Loudness is built as a product and has no upper limit here: a boosted group or a scale above 1
// can take it past 1. Both results are written on each path, so callers may pass uninitialised
// variables.
void AudioSystem::hear(const AudioSource& s, float scale, float& volume, float& pan) const {
  pan = 0;
  if (s.mute) {
    volume = 0;
    return;
  }
  float v = std::max(0.0f, s.volume) * std::max(0.0f, scale);
  if (s.outputAudioMixerGroup) v *= s.outputAudioMixerGroup->gain();
  float blend = clamp01(s.spatialBlend);
  AudioListener* l = listener();
  if (blend > 0 && l) {
    Vec3 ear = l->transform().position();
    Vec3 to = s.transform().position() - ear;
    float d = to.length();
    float minD = std::max(0.0f, s.minDistance);
    // Keeps the range in order when maxDistance is set below minDistance.
    float maxD = std::max(minD, s.maxDistance);
    float g = 1.0f;
    if (d > maxD) g = 0.0f;
    else if (d > minD) {
      // With distances 1 and 5 and the source 4 away, Linear gives 1 - 3/4 = 0.25 and Logarithmic
      // 1/4 = 0.25. A minimum of 0 makes Logarithmic silent at every distance above 0.
      if (s.rolloffMode == AudioRolloff::Linear) g = maxD > minD ? 1.0f - (d - minD) / (maxD - minD) : 0.0f;
      else g = minD > 0 ? minD / d : 0.0f;
    }
    // Blends between full gain and the distance gain: 0.25 at a blend of 0.5 becomes 0.625.
    v *= lerp(1.0f, g, blend);
    // Pan is how far the direction to the source points along the listener's right: 1 straight to
    // the right, 0 ahead or behind. At the listener's own position there is no direction to divide
    // out, so it stays centred.
    if (d > kEpsilon) pan = clamp(Vec3::dot(to / d, l->transform().right()), -1.0f, 1.0f) * blend;
  }
  volume = v;
}

void AudioSystem::earlyUpdate() {
  double dt = engine().time().unscaledDeltaTime;
  // A source's voices may end here and its owner may react next frame; the list is stable
  // because ending a voice never unregisters a source.
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    AudioSource* s = sources_[i];
    if (s->paused_) continue;
    // A pitch of 2 covers 0.032 s of clip in a 0.016 s frame. Zero or negative pitch holds the
    // voice in place, still active.
    double step = dt * std::max(0.0f, s->pitch);
    auto advance = [&](AudioSource::Voice& v) {
      if (!v.active) return;
      v.time += step;
      double len = v.clip ? v.clip->length() : 0.0;
      // The small tolerance absorbs rounding in the summed steps, which could otherwise hold a
      // clip for one more frame.
      if (v.time + 1e-9 < len) return;
      // Keeps the overshoot, so 5.3 s into a 5 s loop continues at 0.3 s. A looping clip of no
      // length ends instead, as fmod by 0 gives NaN.
      if (v.loop && len > 0) v.time = std::fmod(v.time, len);
      else s->endVoice(v, true);
    };
    advance(s->main_);
    for (auto& v : s->oneShots_) advance(v);
    // Ended one-shots are removed only after the loop, because erasing during it would invalidate
    // the iteration.
    s->oneShots_.erase(std::remove_if(s->oneShots_.begin(), s->oneShots_.end(), [](const AudioSource::Voice& v) { return !v.active; }),
                       s->oneShots_.end());
  }
}

void AudioSystem::postLateUpdate() {
  for (AudioSource* s : sources_) {
    auto refresh = [&](AudioSource::Voice& v) {
      if (!v.active) return;
      float volume, pan;
      hear(*s, v.scale, volume, pan);
      float pitch = std::max(0.0f, s->pitch);
      // Taken before the early return, so that earlyUpdate sees a changed loop flag even when
      // loudness has not moved. One-shots never loop.
      v.loop = v.oneShot ? false : s->loop;
      // Compares with the values last sent, not with last frame's, so a slow fade adds up until it
      // crosses the threshold and is sent.
      if (std::fabs(volume - v.sentVolume) < 1e-4f && std::fabs(pan - v.sentPan) < 1e-4f && pitch == v.sentPitch) return;
      v.sentVolume = volume;
      v.sentPan = pan;
      v.sentPitch = pitch;
      AudioVoice av;
      av.id = v.id;
      av.clip = v.clip;
      av.source = s->gameObject().name();
      av.group = s->outputAudioMixerGroup ? s->outputAudioMixerGroup->name() : std::string();
      av.volume = volume;
      av.pan = pan;
      av.pitch = pitch;
      av.loop = v.loop;
      av.oneShot = v.oneShot;
      av.offset = v.time;
      output_->update(av);
    };
    refresh(s->main_);
    for (auto& v : s->oneShots_) refresh(v);
  }
  // Runs even when no voice changed, so the output can count on one call per frame.
  output_->endFrame();
}

}  // namespace hv
