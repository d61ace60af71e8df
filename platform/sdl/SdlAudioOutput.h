#pragma once
// Plays the audio system's sounds through SDL2_mixer. Every sound (music included) gets a
// mixer channel; clips become chunks once and are kept while a holder or a channel uses them.
// Clips read from files play their samples; generated clips play a soft tone, looped for as
// long as the clip lasts. The audio system decides when a sound ends, so a channel is halted
// on its word, never left to run on. Pitch is not applied (SDL2_mixer has no resampling per
// channel); times and is-playing still follow it, since the system keeps them.
//
// The window backend installs it once the engine is up:
//   engine.system<hv::AudioSystem>()->setOutput(std::make_unique<hv::SdlAudioOutput>());
// Without an audio device it logs an error and stays silent.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"

struct Mix_Chunk;

namespace hv {

class SdlAudioOutput : public AudioOutput {
 public:
  static constexpr int kChannels = 64;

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

 private:
  struct CachedChunk {
    std::shared_ptr<AudioClip> clip;  // keeps the key's address from being reused
    Mix_Chunk* chunk = nullptr;
    double seconds = 0;  // what the chunk holds
  };
  struct Playing {
    int channel = -1;
    Mix_Chunk* offsetChunk = nullptr;  // a view into a cached chunk, for sounds started midway
  };
  Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip, double& seconds);
  void apply(int channel, const AudioVoice& v);
  void release(std::uint64_t id);

  bool open_ = false;
  bool initedAudio_ = false;
  int frequency_ = 44100;
  int deviceChannels_ = 2;
  int bytesPerSample_ = 2;
  std::unordered_map<const AudioClip*, CachedChunk> chunks_;
  std::unordered_map<std::uint64_t, Playing> playing_;
  std::vector<std::uint64_t> channelOwner_;
  bool warnedFull_ = false;
};

}  // namespace hv
