#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace hv {

RoutineScheduler*& RoutineScheduler::current() {
  static RoutineScheduler* s = nullptr;
  return s;
}

namespace detail {
void stampWait(WaitSpec& w) {
  RoutineScheduler* s = RoutineScheduler::current();
  if (!s) return;
  w.suspendFrame = s->frame();
  w.endOfFramePhase = s->inEndOfFramePhase();
  if (w.kind == WaitKind::ScaledSeconds) w.target = s->scaledTime() + w.seconds;
  if (w.kind == WaitKind::RealSeconds) w.target = s->realTime() + w.seconds;
}
}  // namespace detail

void RoutineHandle::stamp(WaitSpec& w) { detail::stampWait(w); }

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
  for (auto& s : routines_) {
    if (s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
    s->finished = true;
  }
  routines_.clear();
  liveByOwner_.clear();
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine r) {
  if (!r.valid()) return {};
  auto s = std::make_shared<RoutineState>();
  s->handle = r.release();
  s->handle.promise().state = s.get();
  s->owner = owner;
  s->ownerName = owner ? owner->name() : std::string("(none)");
  s->id = nextId_++;
  routines_.push_back(s);
  liveByOwner_[owner].push_back(s);
  // Starting a routine runs it up to its first wait in the caller's frame.
  resume(s);
  return RoutineHandle(s);
}

void RoutineScheduler::finish(RoutineState& s) {
  if (s.finished && !s.handle) return;
  if (!s.finished) {
    auto it = liveByOwner_.find(s.owner);
    if (it != liveByOwner_.end()) {
      std::erase_if(it->second, [&](const std::shared_ptr<RoutineState>& p) { return p.get() == &s; });
      if (it->second.empty()) liveByOwner_.erase(it);
    }
  }
  s.finished = true;
  if (s.handle) {
    // Destroying the frame runs the destructors of the routine's locals.
    auto h = s.handle;
    s.handle = {};
    h.destroy();
  }
  finishedSinceCompact_++;
}

void RoutineScheduler::stop(const RoutineHandle& h) {
  auto& s = h.state();
  if (!s || s->finished) return;
  if (s->running) {
    // Stopped from inside itself (or from something it called): the frame is destroyed when
    // it next suspends.
    s->stopRequested = true;
    return;
  }
  finish(*s);
}

void RoutineScheduler::stopAll(Component* owner) {
  // Finishing a routine runs its locals' destructors, which may start or stop others: each pass
  // works on a copy and keeps the states alive, and passes repeat while a routine of the owner
  // is left that has not been asked to stop.
  for (;;) {
    auto it = liveByOwner_.find(owner);
    if (it == liveByOwner_.end()) return;
    std::vector<std::shared_ptr<RoutineState>> pass;
    for (const auto& s : it->second)
      if (!(s->running && s->stopRequested)) pass.push_back(s);
    if (pass.empty()) return;
    for (auto& s : pass) {
      if (s->finished) continue;
      if (s->running) s->stopRequested = true;
      else finish(*s);
    }
  }
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& keep) {
  RoutineState& s = *keep;
  if (s.finished || !s.handle) return;
  s.running = true;
  s.handle.resume();
  s.running = false;
  auto& p = s.handle.promise();
  if (p.exception) {
    try {
      std::rethrow_exception(p.exception);
    } catch (const std::exception& e) {
      Log::error("routine of '{}' stopped by an exception: {}", s.ownerName, e.what());
    } catch (...) {
      Log::error("routine of '{}' stopped by an exception", s.ownerName);
    }
    p.exception = nullptr;
    finish(s);
    return;
  }
  if (s.handle.done() || s.stopRequested) finish(s);
}

bool RoutineScheduler::ready(const WaitSpec& w, bool endPhase) const {
  if (w.kind == WaitKind::EndOfFrame) {
    if (!endPhase) return false;
    return w.suspendFrame < frame_ || !w.endOfFramePhase;
  }
  if (endPhase) return false;
  if (w.suspendFrame >= frame_) return false;  // every wait lasts at least one frame
  switch (w.kind) {
    case WaitKind::None:
    case WaitKind::NextFrame: return true;
    case WaitKind::ScaledSeconds: return scaledTime_ + 1e-9 >= w.target;
    case WaitKind::RealSeconds: return realTime_ + 1e-9 >= w.target;
    case WaitKind::Until: return !w.condition || w.condition();
    case WaitKind::While: return !w.condition || !w.condition();
    case WaitKind::Routine: return !w.other || w.other->finished;
    case WaitKind::EndOfFrame: return false;
  }
  return true;
}

void RoutineScheduler::runFrame(std::uint64_t frame, double scaledTime, double realTime) {
  setClock(frame, scaledTime, realTime);
  inEndOfFrame_ = false;
  // Routines started during this pass have already run to their first wait.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto s = routines_[i];
    if (s->finished || !s->handle) continue;
    if (ready(s->handle.promise().wait, false)) resume(s);
  }
  compact();
}

void RoutineScheduler::runEndOfFrame(std::uint64_t frame, double scaledTime, double realTime) {
  setClock(frame, scaledTime, realTime);
  inEndOfFrame_ = true;
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto s = routines_[i];
    if (s->finished || !s->handle) continue;
    if (ready(s->handle.promise().wait, true)) resume(s);
  }
  inEndOfFrame_ = false;
  compact();
}

void RoutineScheduler::compact() {
  if (finishedSinceCompact_ == 0) return;
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
  finishedSinceCompact_ = 0;
}

std::size_t RoutineScheduler::liveCount() const {
  return static_cast<std::size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->finished; }));
}

}  // namespace hv
