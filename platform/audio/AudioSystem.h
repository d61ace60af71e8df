#pragma once
// Plays the scene's audio sources: advances them on real time at the start of each frame
// (ending clips on time), works out what each sounds like from the listener, and tells the
// output. Headless, the output records (RecordingAudioOutput); the window backend installs
// its own once the engine is up:
//   engine.system<hv::AudioSystem>()->setOutput(std::make_unique<hv::SdlAudioOutput>());
// Clips are loaded by resource path from content/audio/<path>.wav; a path without a file is a
// generated tone (of the length given to defineClip, else kMissingClipLength, with a warning).
// Clips no source holds any more go when the resources release unused assets.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/System.h"

namespace hv {

class AudioSource;
class AudioListener;
class RecordingAudioOutput;

class AudioSystem : public System {
 public:
  static constexpr int kPriority = 900;  // after the game's early updates, its late phase last
  static constexpr float kMissingClipLength = 5.0f;
  // Ten minutes of CD-quality stereo; a bigger clip file is damage.
  static constexpr std::uint64_t kMaxClipFileBytes = 128u << 20;

  explicit AudioSystem(Engine& e);
  ~AudioSystem() override;
  static AudioSystem* current();

  // Sounds already playing carry on in the new output from where they are.
  void setOutput(std::unique_ptr<AudioOutput> output);
  AudioOutput& output() { return *output_; }
  // The output when it is the recording one, else null.
  RecordingAudioOutput* recording() const;

  std::shared_ptr<AudioClip> loadClip(const std::string& path);
  // Drops the clip from the cache (sources still holding it play on); true when it was there.
  bool releaseClip(const std::string& path);
  bool releaseClip(const std::shared_ptr<AudioClip>& clip);
  // Drops cached clips nobody holds; returns how many.
  int releaseUnusedClips();
  int cachedClipCount() const { return static_cast<int>(clips_->size()); }
  // A generated clip known by path, for sounds that have no file yet (scene data, tests).
  static void defineClip(const std::string& path, float seconds, float hz = 440.0f);

  AudioListener* listener() const;
  int sourceCount() const { return static_cast<int>(sources_.size()); }

  void earlyUpdate() override;
  void postLateUpdate() override;

 private:
  friend class AudioSource;
  friend class AudioListener;
  void addSource(AudioSource* s);
  void removeSource(AudioSource* s);
  void addListener(AudioListener* l);
  void removeListener(AudioListener* l);
  std::uint64_t newVoiceId() { return ++lastVoice_; }
  // Volume and pan of `source` at `scale`.
  void hear(const AudioSource& source, float scale, float& volume, float& pan) const;
  double now() const;

  std::unique_ptr<AudioOutput> output_;
  std::shared_ptr<std::map<std::string, std::shared_ptr<AudioClip>>> clips_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::uint64_t lastVoice_ = 0;
};

}  // namespace hv
