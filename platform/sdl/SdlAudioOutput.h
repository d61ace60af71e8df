#pragma once
// Plays the audio system's sounds through SDL2_mixer. Every sound (music included) gets a
// mixer channel; clips become chunks once and are kept while a holder or a channel uses them.
// Clips read from files play their samples; generated clips play a soft tone, looped for as
// long as the clip lasts. The audio system decides when a sound ends, so a channel is halted
// on its word, never left to run on.
//
// Pitch: SDL2_mixer has no rate per channel, so a sound at pitch p plays a copy of its clip
// resampled to 1/p of its length (pitch 1 plays the clip's own chunk). Copies are kept by
// clip and pitch step of about 1% in a bounded cache and go with their clip. A voice whose
// pitch changes step restarts from the same place in the clip on a new copy, cross-faded over
// a few milliseconds. Pitches are held to 0.1..3; unusable ones play at 1 (with one warning).
//
// The window backend installs it once the engine is up:
//   engine.system<hv::AudioSystem>()->setOutput(std::make_unique<hv::SdlAudioOutput>());
// Without an audio device it logs a warning and stays silent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"
#include "platform/audio/PitchCache.h"

struct Mix_Chunk;

namespace hv {

class SdlAudioOutput : public AudioOutput {
 public:
  static constexpr int kChannels = 64;
  static constexpr int kCrossFadeMs = 8;

  SdlAudioOutput();
  ~SdlAudioOutput() override;
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  bool open() const { return open_; }

  void start(const AudioVoice& v) override;
  void update(const AudioVoice& v) override;
  void pause(std::uint64_t id, bool paused) override;
  void stop(std::uint64_t id, bool finished) override;
  void endFrame() override;

  // What the output holds for a voice (for checks): whether it has a channel for it, the
  // seconds its whole prepared sound lasts at the device's rate (0 without one), and the
  // pitch step it plays at (0 without one).
  bool hasVoice(std::uint64_t id) const;
  double voiceSoundSeconds(std::uint64_t id) const;
  float voicePitch(std::uint64_t id) const;
  std::size_t pitchedChunkCount() const { return pitched_.size(); }

 private:
  using ChunkRef = std::shared_ptr<Mix_Chunk>;
  struct CachedChunk {
    std::shared_ptr<AudioClip> clip;  // keeps the key's address from being reused
    ChunkRef chunk;
    double seconds = 0;  // what the chunk holds
  };
  struct Playing {
    int channel = -1;
    int step = 0;     // pitch step of `chunk`
    double seconds = 0;
    ChunkRef chunk;   // the clip's sound at the voice's pitch
    ChunkRef played;  // what the channel plays: `chunk`, or a part of it for a start midway
    bool paused = false;
    bool restartOnResume = false;  // its pitch changed while paused
    AudioVoice voice;              // as last sent
  };
  struct Fading {
    int channel = -1;
    ChunkRef chunk, played;  // kept until the channel falls silent
  };

  ChunkRef baseChunk(const std::shared_ptr<AudioClip>& clip, double& seconds);
  ChunkRef chunkAt(const std::shared_ptr<AudioClip>& clip, int step, double& seconds);
  ChunkRef chunkFromSamples(const std::int16_t* samples, std::size_t count, int rate, int channels);
  double secondsOf(const Mix_Chunk* chunk) const;
  float usablePitch(const AudioVoice& v);
  // Prepares and starts `v` on a free channel other than `avoid`; `fadeIn` ramps its start.
  bool begin(const AudioVoice& v, Playing& p, int avoid, bool fadeIn);
  int freeChannel(int avoid) const;
  void restart(Playing& p, const AudioVoice& v);
  void apply(int channel, const AudioVoice& v);
  void release(std::uint64_t id);
  void dropFading(int channel);
  bool canRamp() const;

  bool open_ = false;
  bool initedAudio_ = false;
  int frequency_ = 44100;
  int deviceChannels_ = 2;
  int bytesPerSample_ = 2;
  std::uint16_t format_ = 0;
  std::unordered_map<const AudioClip*, CachedChunk> chunks_;
  PitchCache<Mix_Chunk> pitched_;
  std::unordered_map<std::uint64_t, Playing> playing_;
  std::vector<Fading> fading_;
  std::vector<std::uint64_t> channelOwner_;
  bool warnedFull_ = false;
  bool warnedPitch_ = false;
};

}  // namespace hv
