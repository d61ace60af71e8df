#pragma once
// Where the audio system sends what sounds. The system keeps the truth (what plays, for how
// long, how loud); an output only follows it: the headless one records, the window's plays
// through SDL2_mixer. Outputs never decide when a sound ends.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace hv {

// One sound playing on a source: its main clip or a one-shot.
struct AudioVoice {
  std::uint64_t id = 0;
  std::shared_ptr<AudioClip> clip;
  std::string source;  // the name of the source's object
  std::string group;   // its mixer group, empty when none
  float volume = 1;    // what reaches the ear: volume x scale x distance x mixer, 0 when muted
  float pan = 0;       // -1 left .. 1 right
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  double offset = 0;         // seconds into the clip where it starts
  double startedAt = 0;      // real seconds since start-up
  std::uint64_t frame = 0;   // frame in which it started
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual void start(const AudioVoice& v) = 0;
  // Volume, pan or pitch changed.
  virtual void update(const AudioVoice& v) {}
  virtual void pause(std::uint64_t id, bool paused) {}
  // `finished`: it reached its end; otherwise it was stopped.
  virtual void stop(std::uint64_t id, bool finished) = 0;
  // Once per frame after every change of the frame.
  virtual void endFrame() {}
};

}  // namespace hv
