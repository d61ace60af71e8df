#pragma once
// Sounds already prepared at a pitch, by clip and pitch step (see pitchStep), so a sound played
// again at about the same pitch is not prepared again. Bounded by bytes and by count: the
// least recently used go first, never the one just stored. Entries are shared, so one taken
// out while it plays lives on with its player.
#include <cstddef>
#include <list>
#include <memory>

#include "platform/audio/PitchResample.h"

namespace hv {

template <class Chunk>
class PitchCache {
 public:
  static constexpr std::size_t kDefaultBytes = 48u << 20;  // about five minutes of stereo at 44.1 kHz
  static constexpr std::size_t kDefaultEntries = 64;

  explicit PitchCache(std::size_t byteBudget = kDefaultBytes, std::size_t maxEntries = kDefaultEntries)
      : byteBudget_(byteBudget), maxEntries_(maxEntries < 1 ? 1 : maxEntries) {}

  // The chunk of `clip` at the step of `pitch`, null when there is none.
  std::shared_ptr<Chunk> find(const void* clip, float pitch) {
    int step = pitchStep(pitch);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->clip == clip && it->step == step) {
        entries_.splice(entries_.begin(), entries_, it);
        return it->chunk;
      }
    return nullptr;
  }

  void put(const void* clip, float pitch, std::shared_ptr<Chunk> chunk, std::size_t bytes) {
    int step = pitchStep(pitch);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->clip == clip && it->step == step) {
        bytes_ -= it->bytes;
        entries_.erase(it);
        break;
      }
    entries_.push_front({clip, step, std::move(chunk), bytes});
    bytes_ += bytes;
    while (entries_.size() > 1 && (bytes_ > byteBudget_ || entries_.size() > maxEntries_)) {
      bytes_ -= entries_.back().bytes;
      entries_.pop_back();
    }
  }

  // Forgets every pitch of `clip`; returns how many.
  int releaseClip(const void* clip) {
    int n = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
      if (it->clip == clip) {
        bytes_ -= it->bytes;
        it = entries_.erase(it);
        n++;
      } else {
        ++it;
      }
    }
    return n;
  }

  void clear() {
    entries_.clear();
    bytes_ = 0;
  }

  std::size_t bytes() const { return bytes_; }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const void* clip;
    int step;
    std::shared_ptr<Chunk> chunk;
    std::size_t bytes;
  };
  std::list<Entry> entries_;  // most recently used first
  std::size_t bytes_ = 0;
  std::size_t byteBudget_;
  std::size_t maxEntries_;
};

}  // namespace hv
