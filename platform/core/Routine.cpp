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
  // Their frames go in the order the routines started, as their locals were made.
  std::vector<StatePtr> all;
  for (auto& s : polled_)
    if (s) all.push_back(std::move(s));
  for (auto* heap : {&scaledTimers_, &realTimers_})
    for (auto& t : *heap) all.push_back(std::move(t.state));
  for (auto& t : due_)
    if (t.state) all.push_back(std::move(t.state));
  for (auto& s : rejoined_)
    if (s) all.push_back(std::move(s));
  polled_.clear();
  scaledTimers_.clear();
  realTimers_.clear();
  due_.clear();
  rejoined_.clear();
  stalePolled_ = staleTimers_ = 0;
  liveByOwner_.clear();
  std::sort(all.begin(), all.end(), [](const StatePtr& a, const StatePtr& b) { return a->id < b->id; });
  for (auto& s : all) {
    s->timed = false;
    if (s->handle) {
      s->handle.destroy();
      s->handle = {};
    }
    s->finished = true;
  }
}

bool RoutineScheduler::isTimed(const RoutineState& s) {
  const WaitKind k = s.handle.promise().wait.kind;
  return k == WaitKind::ScaledSeconds || k == WaitKind::RealSeconds;
}

void RoutineScheduler::pushTimer(StatePtr s) {
  const WaitSpec& w = s->handle.promise().wait;
  auto& heap = w.kind == WaitKind::RealSeconds ? realTimers_ : scaledTimers_;
  s->timed = true;
  const double target = w.target;
  const std::uint64_t id = s->id;
  heap.push_back(Timer{target, id, std::move(s)});
  std::push_heap(heap.begin(), heap.end(), LaterFirst{});
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine r) {
  if (!r.valid()) return {};
  auto s = std::make_shared<RoutineState>();
  s->handle = r.release();
  s->handle.promise().state = s.get();
  s->owner = owner;
  s->ownerName = owner ? owner->name() : std::string("(none)");
  s->id = nextId_++;
  // Its place among the polled is taken before it runs, so routines it starts come after it.
  polled_.push_back(s);
  const std::size_t at = polled_.size() - 1;
  liveByOwner_[owner].push_back(s);
  // Starting a routine runs it up to its first wait in the caller's frame.
  resume(*s);
  if (!s->finished && isTimed(*s) && polled_[at] == s) {
    pushTimer(std::move(polled_[at]));
    stalePolled_++;
  }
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
    if (s.timed) staleTimers_++;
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

void RoutineScheduler::resume(RoutineState& s) {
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

void RoutineScheduler::takeDueTimers() {
  std::vector<Timer> notYet;
  auto take = [&](std::vector<Timer>& heap, double now) {
    while (!heap.empty() && now + 1e-9 >= heap.front().target) {
      std::pop_heap(heap.begin(), heap.end(), LaterFirst{});
      Timer t = std::move(heap.back());
      heap.pop_back();
      RoutineState& s = *t.state;
      s.timed = false;
      if (s.finished || !s.handle) {
        if (staleTimers_ > 0) staleTimers_--;
        continue;
      }
      // Every wait lasts at least one frame, a wait of no seconds too.
      if (s.handle.promise().wait.suspendFrame >= frame_) {
        notYet.push_back(std::move(t));
        continue;
      }
      due_.push_back(std::move(t));
    }
  };
  take(scaledTimers_, scaledTime_);
  take(realTimers_, realTime_);
  for (auto& t : notYet) pushTimer(std::move(t.state));
  // Timers that ran out together pop in start order already; only a mix needs sorting.
  auto byStart = [](const Timer& a, const Timer& b) { return a.id < b.id; };
  if (!std::is_sorted(due_.begin(), due_.end(), byStart)) std::sort(due_.begin(), due_.end(), byStart);
}

void RoutineScheduler::runFrame(std::uint64_t frame, double scaledTime, double realTime) {
  setClock(frame, scaledTime, realTime);
  inEndOfFrame_ = false;
  passDepth_++;
  // A pass inside a pass (a routine stepping the engine) keeps its own list of due timers.
  std::vector<Timer> nested;
  if (passDepth_ > 1) nested.swap(due_);
  takeDueTimers();
  // The polled routines and the due timers, merged in start order. Routines started during
  // this pass have already run to their first wait.
  const std::size_t n = polled_.size();
  std::size_t i = 0, d = 0;
  while (i < n || d < due_.size()) {
    if (i < n && !polled_[i]) {
      ++i;
      continue;
    }
    if (d < due_.size() && (i >= n || due_[d].id < polled_[i]->id)) {
      RoutineState& s = *due_[d].state;
      const std::size_t at = d++;
      if (s.finished || !s.handle) continue;
      resume(s);
      if (s.finished) continue;
      if (isTimed(s)) pushTimer(std::move(due_[at].state));
      else rejoined_.push_back(std::move(due_[at].state));
      continue;
    }
    RoutineState& s = *polled_[i];
    const std::size_t at = i++;
    if (s.finished || !s.handle) continue;
    if (!ready(s.handle.promise().wait, false)) continue;
    resume(s);
    if (!s.finished && isTimed(s)) {
      pushTimer(std::move(polled_[at]));
      stalePolled_++;
    }
  }
  due_.clear();
  if (passDepth_ > 1) nested.swap(due_);
  passDepth_--;
  compact();
}

void RoutineScheduler::runEndOfFrame(std::uint64_t frame, double scaledTime, double realTime) {
  setClock(frame, scaledTime, realTime);
  inEndOfFrame_ = true;
  passDepth_++;
  // Waits in seconds never end in this phase: only the polled routines are looked at.
  const std::size_t n = polled_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineState* s = polled_[i].get();
    if (!s || s->finished || !s->handle) continue;
    if (!ready(s->handle.promise().wait, true)) continue;
    resume(*s);
    if (!s->finished && isTimed(*s)) {
      pushTimer(std::move(polled_[i]));
      stalePolled_++;
    }
  }
  passDepth_--;
  inEndOfFrame_ = false;
  compact();
}

void RoutineScheduler::compact() {
  // Inside a pass the lists are walked by index: they only grow until it ends.
  if (passDepth_ > 0) return;
  if (finishedSinceCompact_ > 0 || stalePolled_ > 0) {
    std::erase_if(polled_, [](const StatePtr& s) { return !s || s->finished; });
    stalePolled_ = 0;
  }
  if (!rejoined_.empty()) {
    // Both in start order; the rejoined started before the routines started during the pass.
    std::erase_if(rejoined_, [](const StatePtr& s) { return s->finished; });
    const auto mid = static_cast<std::ptrdiff_t>(polled_.size());
    polled_.insert(polled_.end(), std::make_move_iterator(rejoined_.begin()), std::make_move_iterator(rejoined_.end()));
    rejoined_.clear();
    std::inplace_merge(polled_.begin(), polled_.begin() + mid, polled_.end(),
                       [](const StatePtr& a, const StatePtr& b) { return a->id < b->id; });
  }
  if (finishedSinceCompact_ > 0 && staleTimers_ > 32 && staleTimers_ * 2 > scaledTimers_.size() + realTimers_.size()) {
    for (auto* heap : {&scaledTimers_, &realTimers_}) {
      std::erase_if(*heap, [](const Timer& t) { return t.state->finished; });
      std::make_heap(heap->begin(), heap->end(), LaterFirst{});
    }
    staleTimers_ = 0;
  }
  finishedSinceCompact_ = 0;
}

std::size_t RoutineScheduler::liveCount() const {
  auto live = [](const StatePtr& s) { return s && !s->finished; };
  std::size_t n = 0;
  for (auto* list : {&polled_, &rejoined_}) n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(), live));
  for (auto* heap : {&scaledTimers_, &realTimers_, &due_})
    n += static_cast<std::size_t>(std::count_if(heap->begin(), heap->end(), [&](const Timer& t) { return live(t.state); }));
  return n;
}

}  // namespace hv
