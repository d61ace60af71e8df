#include "platform/sdl/SdlAudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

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
  bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
  Mix_AllocateChannels(kChannels);
  channelOwner_.assign(kChannels, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [id, p] : playing_)
      if (p.offsetChunk) Mix_FreeChunk(p.offsetChunk);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
  }
  if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioOutput::chunkFor(const std::shared_ptr<AudioClip>& clip, double& seconds) {
  if (auto it = chunks_.find(clip.get()); it != chunks_.end()) {
    seconds = it->second.seconds;
    return it->second.chunk;
  }
  std::vector<std::uint8_t> bytes;
  if (clip->generated()) {
    seconds = std::min<double>(std::max(0.01f, clip->length()), kToneSeconds);
    auto s = tone(seconds, clip->toneHz());
    bytes = wavBytes(s.data(), s.size(), kToneRate, 1);
  } else {
    seconds = clip->length();
    bytes = wavBytes(clip->samples().data(), clip->samples().size(), clip->frequency(), clip->channels());
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) {
    Log::error("audio clip '{}' could not be prepared for playing ({})", clip->name(), Mix_GetError());
    return nullptr;
  }
  chunks_[clip.get()] = {clip, chunk, seconds};
  return chunk;
}

void SdlAudioOutput::apply(int channel, const AudioVoice& v) {
  Mix_Volume(channel, static_cast<int>(std::lround(clamp01(v.volume) * MIX_MAX_VOLUME)));
  float pan = clamp(v.pan, -1.0f, 1.0f);
  auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
  auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
  Mix_SetPanning(channel, left, right);
}

void SdlAudioOutput::start(const AudioVoice& v) {
  if (!open_ || !v.clip) return;
  double seconds = 0;
  Mix_Chunk* chunk = chunkFor(v.clip, seconds);
  if (!chunk) return;
  Playing p;
  Mix_Chunk* toPlay = chunk;
  bool loopChunk = v.loop || (v.clip->generated() && v.clip->length() > seconds + 1e-6);
  double offset = v.clip->generated() ? std::fmod(v.offset, seconds) : v.offset;
  if (offset > 0.01 && offset < seconds) {
    // Starting midway (a sound carried over from another output, or a seek): a view into the
    // chunk from that place. A looping sound then loops from there; close enough for a seek.
    auto frameBytes = static_cast<Uint32>(bytesPerSample_ * deviceChannels_);
    auto skip = static_cast<Uint32>(offset * frequency_) * frameBytes;
    if (skip < chunk->alen) {
      p.offsetChunk = Mix_QuickLoad_RAW(chunk->abuf + skip, chunk->alen - skip);
      if (p.offsetChunk) toPlay = p.offsetChunk;
    }
  }
  int ch = Mix_PlayChannel(-1, toPlay, loopChunk ? -1 : 0);
  if (ch < 0) {
    if (p.offsetChunk) Mix_FreeChunk(p.offsetChunk);
    if (!warnedFull_) Log::warning("all {} audio channels are busy; '{}' and later sounds over the limit are dropped", kChannels, v.clip->name());
    warnedFull_ = true;
    return;
  }
  // A channel that ran out on its own may be taken again; the newest voice owns it.
  for (auto it = playing_.begin(); it != playing_.end();) {
    if (it->second.channel == ch) {
      if (it->second.offsetChunk) Mix_FreeChunk(it->second.offsetChunk);
      it = playing_.erase(it);
    } else {
      ++it;
    }
  }
  p.channel = ch;
  channelOwner_[static_cast<std::size_t>(ch)] = v.id;
  playing_[v.id] = p;
  apply(ch, v);
}

void SdlAudioOutput::update(const AudioVoice& v) {
  auto it = playing_.find(v.id);
  if (it == playing_.end() || channelOwner_[static_cast<std::size_t>(it->second.channel)] != v.id) return;
  apply(it->second.channel, v);
}

void SdlAudioOutput::pause(std::uint64_t id, bool paused) {
  auto it = playing_.find(id);
  if (it == playing_.end() || channelOwner_[static_cast<std::size_t>(it->second.channel)] != id) return;
  if (paused) Mix_Pause(it->second.channel);
  else Mix_Resume(it->second.channel);
}

void SdlAudioOutput::release(std::uint64_t id) {
  auto it = playing_.find(id);
  if (it == playing_.end()) return;
  int ch = it->second.channel;
  if (channelOwner_[static_cast<std::size_t>(ch)] == id) {
    Mix_HaltChannel(ch);
    channelOwner_[static_cast<std::size_t>(ch)] = 0;
  }
  if (it->second.offsetChunk) Mix_FreeChunk(it->second.offsetChunk);
  playing_.erase(it);
}

void SdlAudioOutput::stop(std::uint64_t id, bool) {
  if (open_) release(id);
}

void SdlAudioOutput::endFrame() {
  if (!open_) return;
  // Chunks of clips that nobody else holds and no channel plays are let go.
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    bool inUse = it->second.clip.use_count() > 1;
    for (int ch = 0; !inUse && ch < kChannels; ++ch)
      if (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk) inUse = true;
    if (!inUse) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace hv
