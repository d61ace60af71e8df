#pragma once
// A sound as the game addresses it by resource path ("Music/Theme"): its length, and the
// samples read from content/audio/<path>.wav when that file exists. A clip without samples is
// a generated tone of its length; the window's output synthesises it, the headless one only
// times it. Clips are shared: sources hold them while they play.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hv {

class AudioClip {
 public:
  AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 1);

  // A generated tone (no stored samples) of `seconds` at `hz`.
  static std::shared_ptr<AudioClip> makeTone(std::string name, float seconds, float hz = 440.0f);
  // A clip of interleaved 16-bit samples made in code (a synthesised sound); empty samples make
  // a silent clip of no length.
  static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<std::int16_t> samples, int frequency = 44100,
                                                int channels = 1);
  // Samples from the bytes of a RIFF/WAVE file (PCM 8, 16, 24 or 32 bit, or 32-bit float);
  // null with `error` set when the bytes are no such file.
  static std::shared_ptr<AudioClip> fromWav(std::string name, const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  // Interleaved 16-bit samples; empty for a generated clip.
  const std::vector<std::int16_t>& samples() const { return samples_; }
  bool generated() const { return samples_.empty(); }
  float toneHz() const { return toneHz_; }

 private:
  std::string name_;
  float length_ = 0;
  int frequency_ = 44100;
  int channels_ = 1;
  float toneHz_ = 440.0f;
  std::vector<std::int16_t> samples_;
};

}  // namespace hv
