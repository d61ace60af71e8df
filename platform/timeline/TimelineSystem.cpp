/*
 * Holds the enabled directors and advances each once per postUpdate. Signal handlers can enable or
 * disable directors during that loop, so ticking_ makes remove leave a null in place, and the
 * nulls are erased afterwards.
 */
#include "platform/timeline/TimelineSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/timeline/PlayableDirector.h"

namespace hv {

HV_REGISTER_SYSTEM(TimelineSystem, TimelineSystem::kPriority);

TimelineSystem* TimelineSystem::of(Engine& e) {
  if (auto* s = e.system<TimelineSystem>()) return s;
  if (e.inFrame()) {
    Log::warning("timeline system missing; directors enabled inside a frame stay still");
    return nullptr;
  }
  return e.addSystem<TimelineSystem>(TimelineSystem::kPriority);
}

void TimelineSystem::add(PlayableDirector* d) {
  if (std::find(directors_.begin(), directors_.end(), d) == directors_.end()) directors_.push_back(d);
}

void TimelineSystem::remove(PlayableDirector* d) {
  auto it = std::find(directors_.begin(), directors_.end(), d);
  if (it == directors_.end()) return;
  // Erasing here would shift later directors down and make the running loop skip one.
  if (ticking_) *it = nullptr;
  else directors_.erase(it);
}

std::size_t TimelineSystem::directorCount() const {
  return static_cast<std::size_t>(std::count_if(directors_.begin(), directors_.end(), [](auto* d) { return d != nullptr; }));
}

void TimelineSystem::postUpdate() {
  const Time& t = engine().time();
  ticking_ = true;
  // The count is taken once, so directors added meanwhile wait for the next frame. Indexing stays
  // valid if add reallocates the vector.
  for (std::size_t i = 0, n = directors_.size(); i < n; ++i)
    if (PlayableDirector* d = directors_[i]) d->advance(t.deltaTime, t.unscaledDeltaTime);
  ticking_ = false;
  std::erase(directors_, nullptr);
}

}  // namespace hv
