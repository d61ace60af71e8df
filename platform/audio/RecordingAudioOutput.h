#pragma once
// The headless output: remembers every sound started, stopped and changed, so tests and
// scripted runs can check what the player would have heard.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioOutput.h"

namespace hv {

struct AudioPlayRecord {
  std::uint64_t voice = 0;
  std::string clip;
  std::string source;
  std::string group;
  float volume = 1;  // at the start
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  double time = 0;  // real seconds since start-up
  std::uint64_t frame = 0;
  double clipLength = 0;
};

class RecordingAudioOutput : public AudioOutput {
 public:
  void start(const AudioVoice& v) override;
  void update(const AudioVoice& v) override;
  void pause(std::uint64_t id, bool paused) override;
  void stop(std::uint64_t id, bool finished) override;

  const std::vector<AudioPlayRecord>& plays() const { return plays_; }
  std::vector<AudioPlayRecord> playsOf(std::string_view clip) const;
  int countOf(std::string_view clip) const { return static_cast<int>(playsOf(clip).size()); }
  // Sounding now (started, not stopped or finished).
  bool sounding(std::uint64_t id) const { return live_.count(id) != 0; }
  int soundingCount() const { return static_cast<int>(live_.size()); }
  // The latest volume sent for a sounding voice; -1 when it is not sounding.
  float currentVolume(std::uint64_t id) const;
  float currentPan(std::uint64_t id) const;
  int finishedCount() const { return finished_; }
  int stoppedCount() const { return stopped_; }
  void clear();

 private:
  std::vector<AudioPlayRecord> plays_;
  std::unordered_map<std::uint64_t, AudioVoice> live_;
  int finished_ = 0;
  int stopped_ = 0;
};

}  // namespace hv
