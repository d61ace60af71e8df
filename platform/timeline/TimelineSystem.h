#pragma once
// Moves every playing director once a frame, after the updates and routines and just before
// the animators, so an animator state a signal plays starts in the same frame.
#include <vector>

#include "platform/core/System.h"

namespace hv {

class PlayableDirector;

class TimelineSystem : public System {
 public:
  static constexpr int kPriority = 310;
  explicit TimelineSystem(Engine& e) : System(e) {}
  // The engine's timeline system; made on demand in an engine built without systems.
  static TimelineSystem* of(Engine& e);

  void add(PlayableDirector* d);
  void remove(PlayableDirector* d);
  std::size_t directorCount() const;
  void postUpdate() override;

 private:
  std::vector<PlayableDirector*> directors_;
  bool ticking_ = false;
};

}  // namespace hv
