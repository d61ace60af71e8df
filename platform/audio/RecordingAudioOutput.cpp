/*
 * Keeps a history that gains an entry at each start, and a table of the voices now sounding, by
 * id. Updates overwrite only the table, so the history holds the values a sound began with. A stop
 * takes the voice out of the table and adds to one of two counts.
 */
#include "platform/audio/RecordingAudioOutput.h"

namespace hv {

void RecordingAudioOutput::start(const AudioVoice& v) {
  AudioPlayRecord r;
  r.voice = v.id;
  r.clip = v.clip ? v.clip->name() : std::string();
  r.clipLength = v.clip ? v.clip->length() : 0.0;
  r.source = v.source;
  r.group = v.group;
  r.volume = v.volume;
  r.pitch = v.pitch;
  r.loop = v.loop;
  r.oneShot = v.oneShot;
  r.time = v.startedAt;
  r.frame = v.frame;
  plays_.push_back(std::move(r));
  live_[v.id] = v;
}

void RecordingAudioOutput::update(const AudioVoice& v) {
  if (auto it = live_.find(v.id); it != live_.end()) it->second = v;
}

void RecordingAudioOutput::pause(std::uint64_t, bool) {}

void RecordingAudioOutput::stop(std::uint64_t id, bool finished) {
  // A second stop for the same id, or one for an id never started, erases nothing and so counts
  // nothing.
  if (live_.erase(id) == 0) return;
  (finished ? finished_ : stopped_)++;
}

std::vector<AudioPlayRecord> RecordingAudioOutput::playsOf(std::string_view clip) const {
  std::vector<AudioPlayRecord> r;
  for (const auto& p : plays_)
    if (p.clip == clip) r.push_back(p);
  return r;
}

float RecordingAudioOutput::currentVolume(std::uint64_t id) const {
  auto it = live_.find(id);
  return it == live_.end() ? -1.0f : it->second.volume;
}

float RecordingAudioOutput::currentPan(std::uint64_t id) const {
  auto it = live_.find(id);
  return it == live_.end() ? 0.0f : it->second.pan;
}

// Voices still sounding stay in the table, so stopping one later adds to the fresh counts.
void RecordingAudioOutput::clear() {
  plays_.clear();
  finished_ = stopped_ = 0;
}

}  // namespace hv
