#include "platform/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/PitchResample.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"

namespace hv {
namespace {

constexpr double kToneSeconds = 1.0;  // a generated clip loops this much tone
constexpr int kToneRate = 22050;
constexpr float kToneLevel = 0.12f;  // stand-in sounds stay in the background

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A 16-bit PCM file in memory, so SDL2_mixer converts it to the device's format.
std::vector<std::uint8_t> wavBytes(const std::int16_t* samples, std::size_t count, int rate, int channels) {
  std::vector<std::uint8_t> b;
  auto dataSize = static_cast<std::uint32_t>(count * 2);
  b.reserve(44 + dataSize);
  for (char c : {'R', 'I', 'F', 'F'}) b.push_back(static_cast<std::uint8_t>(c));
  put32(b, 36 + dataSize);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) b.push_back(static_cast<std::uint8_t>(c));
  put32(b, 16);
  put16(b, 1);
  put16(b, static_cast<std::uint16_t>(channels));
  put32(b, static_cast<std::uint32_t>(rate));
  put32(b, static_cast<std::uint32_t>(rate * channels * 2));
  put16(b, static_cast<std::uint16_t>(channels * 2));
  put16(b, 16);
  for (char c : {'d', 'a', 't', 'a'}) b.push_back(static_cast<std::uint8_t>(c));
  put32(b, dataSize);
  for (std::size_t i = 0; i < count; ++i) put16(b, static_cast<std::uint16_t>(samples[i]));
  return b;
}

std::vector<std::int16_t> tone(double seconds, float hz) {
  auto n = static_cast<std::size_t>(std::max(1.0, seconds * kToneRate));
  std::vector<std::int16_t> s(n);
  const double fade = 0.005 * kToneRate;
  for (std::size_t i = 0; i < n; ++i) {
    double env = std::min({1.0, static_cast<double>(i) / fade, static_cast<double>(n - i) / fade});
    s[i] = static_cast<std::int16_t>(32767.0 * kToneLevel * env * std::sin(2.0 * kPi * hz * static_cast<double>(i) / kToneRate));
  }
  return s;
}


// A gain ramp over a channel's samples, run by the mixer as the channel's first effect: in
// from silence for a restarted voice, out to silence for the voice it replaces, so a pitch
// change does not click. Lives until the channel stops (the mixer calls rampDone).
struct Ramp {
  int frames = 0;
  int done = 0;
  int channels = 2;
  bool in = true;
};

void SDLCALL rampEffect(int, void* stream, int len, void* data) {
  auto* r = static_cast<Ramp*>(data);
  auto* s = static_cast<Sint16*>(stream);
  int n = len / (2 * r->channels);
  if (r->in && r->done >= r->frames) return;
  for (int i = 0; i < n; ++i) {
    float g;
    if (r->done >= r->frames) g = r->in ? 1.0f : 0.0f;
    else {
      g = static_cast<float>(r->done) / static_cast<float>(r->frames);
      if (!r->in) g = 1.0f - g;
      r->done++;
    }
    for (int c = 0; c < r->channels; ++c) s[i * r->channels + c] = static_cast<Sint16>(s[i * r->channels + c] * g);
  }
}

void SDLCALL rampDone(int, void* data) { delete static_cast<Ramp*>(data); }

void addRamp(int channel, bool in, int frames, int channels) {
  auto* r = new Ramp{std::max(1, frames), 0, channels, in};
  if (!Mix_RegisterEffect(channel, rampEffect, rampDone, r)) delete r;
}

// A chunk over bytes it owns (a part of another chunk, turned round).
std::shared_ptr<Mix_Chunk> ownedChunk(std::vector<Uint8> bytes) {
  struct Holder {
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
    ~Holder() {
      if (chunk) Mix_FreeChunk(chunk);
    }
  };
  auto h = std::make_shared<Holder>();
  h->bytes = std::move(bytes);
  h->chunk = Mix_QuickLoad_RAW(h->bytes.data(), static_cast<Uint32>(h->bytes.size()));
  if (!h->chunk) return nullptr;
  return std::shared_ptr<Mix_Chunk>(h, h->chunk);
}

std::shared_ptr<Mix_Chunk> adopt(Mix_Chunk* c) { return c ? std::shared_ptr<Mix_Chunk>(c, Mix_FreeChunk) : nullptr; }

}  // namespace

SdlAudioOutput::SdlAudioOutput() {
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      // A machine without a sound device still plays, silently.
      Log::warning("no audio: SDL audio did not start ({})", SDL_GetError());
      return;
    }
    initedAudio_ = true;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::warning("no audio: the mixer did not open a device ({}); playing silently", Mix_GetError());
    return;
  }
  open_ = true;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&frequency_, &format, &deviceChannels_);
  format_ = format;
  bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
  Mix_AllocateChannels(kChannels);
  channelOwner_.assign(kChannels, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (open_) {
    Mix_HaltChannel(-1);
    // Parts and copies before the chunks they were cut from, all before the device closes.
    playing_.clear();
    fading_.clear();
    pitched_.clear();
    chunks_.clear();
    Mix_CloseAudio();
  }
  if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioOutput::canRamp() const { return format_ == AUDIO_S16SYS; }

double SdlAudioOutput::secondsOf(const Mix_Chunk* chunk) const {
  double frameBytes = bytesPerSample_ * deviceChannels_;
  return chunk && frameBytes > 0 && frequency_ > 0 ? chunk->alen / frameBytes / frequency_ : 0.0;
}

SdlAudioOutput::ChunkRef SdlAudioOutput::chunkFromSamples(const std::int16_t* samples, std::size_t count, int rate, int channels) {
  auto bytes = wavBytes(samples, count, rate, channels);
  return adopt(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
}

SdlAudioOutput::ChunkRef SdlAudioOutput::baseChunk(const std::shared_ptr<AudioClip>& clip, double& seconds) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
    seconds = it->second.seconds;
    return it->second.chunk;
  }
  ChunkRef chunk;
  if (clip->generated()) {
    seconds = std::min<double>(std::max(0.01f, clip->length()), kToneSeconds);
    auto s = tone(seconds, clip->toneHz());
    chunk = chunkFromSamples(s.data(), s.size(), kToneRate, 1);
  } else {
    seconds = clip->length();
    chunk = chunkFromSamples(clip->samples().data(), clip->samples().size(), clip->frequency(), clip->channels());
  }
  if (!chunk) {
    Log::error("audio clip '{}' could not be prepared for playing ({})", clip->name(), Mix_GetError());
    return nullptr;
  }
  chunks_[clip.get()] = {clip, chunk, seconds};
  return chunk;
}

SdlAudioOutput::ChunkRef SdlAudioOutput::chunkAt(const std::shared_ptr<AudioClip>& clip, int step, double& seconds) {
  double baseSeconds = 0;
  ChunkRef base = baseChunk(clip, baseSeconds);
  if (!base || step == 0) {
    seconds = baseSeconds;
    return base;
  }
  float pitch = pitchOfStep(step);
  if (ChunkRef c = pitched_.find(clip.get(), pitch)) {
    seconds = secondsOf(c.get());
    return c;
  }
  std::vector<std::int16_t> resampled;
  int rate = clip->frequency(), channels = clip->channels();
  if (clip->generated()) {
    auto s = tone(baseSeconds, clip->toneHz());
    resampled = resampleForPitch(s.data(), s.size(), 1, pitch);
    rate = kToneRate;
    channels = 1;
  } else {
    const auto& s = clip->samples();
    resampled = resampleForPitch(s.data(), s.size() / static_cast<std::size_t>(channels), channels, pitch);
  }
  ChunkRef c = chunkFromSamples(resampled.data(), resampled.size(), rate, channels);
  if (!c) {
    // Heard at the wrong speed rather than not at all.
    Log::error("audio clip '{}' could not be prepared at pitch {:.2f} ({}); it plays at pitch 1", clip->name(), pitch, Mix_GetError());
    seconds = baseSeconds;
    return base;
  }
  pitched_.put(clip.get(), pitch, c, c->alen);
  seconds = secondsOf(c.get());
  return c;
}

float SdlAudioOutput::usablePitch(const AudioVoice& v) {
  if (pitchIsUnusable(v.pitch) && !warnedPitch_) {
    warnedPitch_ = true;
    Log::warning("audio '{}' asked for pitch {}; it plays at pitch 1 (later ones too, without a word)", v.clip ? v.clip->name() : v.source, v.pitch);
  }
  return playablePitch(v.pitch);
}

void SdlAudioOutput::apply(int channel, const AudioVoice& v) {
  Mix_Volume(channel, static_cast<int>(std::lround(clamp01(v.volume) * MIX_MAX_VOLUME)));
  float pan = clamp(v.pan, -1.0f, 1.0f);
  auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
  auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
  Mix_SetPanning(channel, left, right);
}

int SdlAudioOutput::freeChannel(int avoid) const {
  // Unowned channels first; then one whose sound ran out before the audio system ended it.
  for (int pass = 0; pass < 2; ++pass)
    for (int ch = 0; ch < kChannels; ++ch)
      if (ch != avoid && (pass == 1 || channelOwner_[static_cast<std::size_t>(ch)] == 0) && !Mix_Playing(ch)) return ch;
  return -1;
}

void SdlAudioOutput::dropFading(int channel) {
  fading_.erase(std::remove_if(fading_.begin(), fading_.end(), [&](const Fading& f) { return f.channel == channel; }), fading_.end());
}

bool SdlAudioOutput::begin(const AudioVoice& v, Playing& p, int avoid, bool fadeIn) {
  int step = pitchStep(usablePitch(v));
  const float pitch = pitchOfStep(step);
  double baseSeconds = 0, seconds = 0;
  if (!baseChunk(v.clip, baseSeconds)) return false;
  ChunkRef chunk = chunkAt(v.clip, step, seconds);
  if (!chunk) return false;
  const bool generated = v.clip->generated();
  bool loopChunk = v.loop || (generated && v.clip->length() > baseSeconds + 1e-6);
  // Where the clip is, in the pitched chunk's seconds.
  double at = (generated ? std::fmod(std::max(0.0, v.offset), baseSeconds) : v.offset) / pitch;
  if (!loopChunk && at >= seconds) return false;  // nothing of it is left to hear
  ChunkRef played = chunk;
  if (at > 0.01 && at < seconds) {
    // Starting midway (a pitch change, a seek, a sound carried over from another output).
    auto frameBytes = static_cast<Uint32>(bytesPerSample_ * deviceChannels_);
    auto skip = static_cast<Uint32>(at * frequency_) * frameBytes;
    if (skip < chunk->alen) {
      if (loopChunk) {
        // A loop goes on from here and comes round to here: the chunk turned at this place.
        std::vector<Uint8> turned(chunk->alen);
        std::memcpy(turned.data(), chunk->abuf + skip, chunk->alen - skip);
        std::memcpy(turned.data() + (chunk->alen - skip), chunk->abuf, skip);
        played = ownedChunk(std::move(turned));
      } else {
        played = adopt(Mix_QuickLoad_RAW(chunk->abuf + skip, chunk->alen - skip));
      }
      if (!played) played = chunk;
    }
  }
  int ch = freeChannel(avoid);
  if (ch < 0) {
    if (!warnedFull_) Log::warning("all {} audio channels are busy; '{}' and later sounds over the limit are dropped", kChannels, v.clip->name());
    warnedFull_ = true;
    return false;
  }
  // The newest voice owns a channel; one whose sound ran out there loses it.
  if (std::uint64_t old = channelOwner_[static_cast<std::size_t>(ch)]; old != 0 && old != v.id) playing_.erase(old);
  dropFading(ch);
  // Effects and volume go on while the channel is idle, so none of the sound escapes them.
  if (fadeIn && canRamp()) addRamp(ch, true, frequency_ * kCrossFadeMs / 1000, deviceChannels_);
  apply(ch, v);
  if (Mix_PlayChannel(ch, played.get(), loopChunk ? -1 : 0) < 0) {
    Mix_UnregisterAllEffects(ch);
    return false;
  }
  p.channel = ch;
  p.step = step;
  p.seconds = seconds;
  p.chunk = std::move(chunk);
  p.played = std::move(played);
  p.voice = v;
  channelOwner_[static_cast<std::size_t>(ch)] = v.id;
  return true;
}

void SdlAudioOutput::start(const AudioVoice& v) {
  if (!open_ || !v.clip) return;
  release(v.id);
  Playing p;
  if (begin(v, p, -1, false)) playing_[v.id] = std::move(p);
}

void SdlAudioOutput::restart(Playing& p, const AudioVoice& v) {
  int old = p.channel;
  bool crossFade = !p.paused && Mix_Playing(old) && canRamp();
  Playing next;
  if (!begin(v, next, old, crossFade)) {
    // No second channel: the new pitch replaces the old one on its channel, abruptly.
    Mix_HaltChannel(old);
    channelOwner_[static_cast<std::size_t>(old)] = 0;
    if (!begin(v, next, -1, false)) {
      playing_.erase(v.id);
      return;
    }
    crossFade = false;
  } else if (crossFade) {
    addRamp(old, false, frequency_ * kCrossFadeMs / 1000, deviceChannels_);
    // Halted once well past the ramp (the mixer works a buffer ahead).
    Mix_ExpireChannel(old, kCrossFadeMs + 120);
    fading_.push_back({old, std::move(p.chunk), std::move(p.played)});
    channelOwner_[static_cast<std::size_t>(old)] = 0;
  } else {
    Mix_HaltChannel(old);
    channelOwner_[static_cast<std::size_t>(old)] = 0;
  }
  next.paused = p.paused;
  if (next.paused) Mix_Pause(next.channel);
  p = std::move(next);
}

void SdlAudioOutput::update(const AudioVoice& v) {
  auto it = playing_.find(v.id);
  if (it == playing_.end() || channelOwner_[static_cast<std::size_t>(it->second.channel)] != v.id) return;
  Playing& p = it->second;
  if (pitchStep(usablePitch(v)) == p.step) {
    p.voice = v;
    apply(p.channel, v);
    return;
  }
  if (!p.paused && !Mix_Playing(p.channel)) {
    // Its sound already ran out; the audio system ends it shortly.
    p.voice = v;
    return;
  }
  if (p.paused) {
    // A paused channel would sound for a moment if restarted now; it restarts on resuming.
    p.voice = v;
    p.restartOnResume = true;
    apply(p.channel, v);
    return;
  }
  restart(p, v);
}

void SdlAudioOutput::pause(std::uint64_t id, bool paused) {
  auto it = playing_.find(id);
  if (it == playing_.end() || channelOwner_[static_cast<std::size_t>(it->second.channel)] != id) return;
  Playing& p = it->second;
  p.paused = paused;
  if (paused) {
    Mix_Pause(p.channel);
  } else if (p.restartOnResume) {
    p.restartOnResume = false;
    Mix_HaltChannel(p.channel);
    restart(p, p.voice);
  } else {
    Mix_Resume(p.channel);
  }
}

void SdlAudioOutput::release(std::uint64_t id) {
  auto it = playing_.find(id);
  if (it == playing_.end()) return;
  int ch = it->second.channel;
  if (channelOwner_[static_cast<std::size_t>(ch)] == id) {
    Mix_HaltChannel(ch);
    channelOwner_[static_cast<std::size_t>(ch)] = 0;
  }
  playing_.erase(it);
}

void SdlAudioOutput::stop(std::uint64_t id, bool) {
  if (open_) release(id);
}

bool SdlAudioOutput::hasVoice(std::uint64_t id) const {
  auto it = playing_.find(id);
  return it != playing_.end() && channelOwner_[static_cast<std::size_t>(it->second.channel)] == id;
}

double SdlAudioOutput::voiceSoundSeconds(std::uint64_t id) const { return hasVoice(id) ? playing_.at(id).seconds : 0.0; }

float SdlAudioOutput::voicePitch(std::uint64_t id) const { return hasVoice(id) ? pitchOfStep(playing_.at(id).step) : 0.0f; }

void SdlAudioOutput::endFrame() {
  if (!open_) return;
  fading_.erase(std::remove_if(fading_.begin(), fading_.end(), [](const Fading& f) { return !Mix_Playing(f.channel); }), fading_.end());
  // Chunks of clips that nobody else holds are let go, with their pitches; one still fading
  // out on a channel lives on there until it falls silent.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.clip.use_count() == 1) {
      pitched_.releaseClip(it->first);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hv
