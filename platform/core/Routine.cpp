#include "platform/core/Routine.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Pool.h"

namespace hv {

void* Routine::promise_type::operator new(std::size_t size) { return detail::BlockPool<detail::RoutineFrameBlocks>::allocate(size); }
void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
  detail::BlockPool<detail::RoutineFrameBlocks>::deallocate(p, size);
}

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
  for (auto* queue : {&scaledTimers_, &realTimers_}) {
    for (auto& t : queue->incoming) all.push_back(std::move(t.state));
    for (auto& r : queue->runs)
      for (std::size_t i = r.head; i < r.items.size(); ++i) all.push_back(std::move(r.items[i].state));
  }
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

void RoutineScheduler::pushTimer(StatePtr&& s) {
  const WaitSpec& w = s->handle.promise().wait;
  auto& queue = w.kind == WaitKind::RealSeconds ? realTimers_ : scaledTimers_;
  s->timed = true;
  const double target = w.target;
  const std::uint64_t id = s->id;
  const std::uint64_t suspendFrame = w.suspendFrame;
  queue.push(Timer{target, id, suspendFrame, std::move(s)});
}

void RoutineScheduler::TimerQueue::seal() {
  if (incoming.empty()) return;
  // Routines resumed in one pass push in start order; with one length of wait that is
  // already the order they end in. Ids are unique, so any sort gives the same order.
  // Passed as a lambda, not a function pointer, so the comparison is inlined into the walks.
  auto earlier = [](const Timer& a, const Timer& b) { return earlierFirst(a, b); };
  if (!std::is_sorted(incoming.begin(), incoming.end(), earlier)) std::sort(incoming.begin(), incoming.end(), earlier);
  runs.push_back(TimerRun{std::move(incoming), 0});
  incoming = {};
  auto mergeLastTwo = [this, earlier] {
    TimerRun& a = runs[runs.size() - 2];
    TimerRun& b = runs.back();
    std::vector<Timer> merged;
    merged.reserve(a.size() + b.size());
    std::merge(std::make_move_iterator(a.items.begin() + static_cast<std::ptrdiff_t>(a.head)), std::make_move_iterator(a.items.end()),
               std::make_move_iterator(b.items.begin() + static_cast<std::ptrdiff_t>(b.head)), std::make_move_iterator(b.items.end()),
               std::back_inserter(merged), earlier);
    a.items = std::move(merged);
    a.head = 0;
    runs.pop_back();
  };
  while (runs.size() >= 2 && runs[runs.size() - 2].size() <= 2 * runs.back().size()) mergeLastTwo();
  // Runs taken from shrink out of that order; past a handful they are folded together.
  if (runs.size() > 24)
    while (runs.size() >= 2) mergeLastTwo();
}

std::size_t RoutineScheduler::TimerQueue::size() const {
  std::size_t n = incoming.size();
  for (const auto& r : runs) n += r.size();
  return n;
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine r) {
  if (!r.valid()) return {};
  auto s = std::allocate_shared<RoutineState>(detail::PoolAllocator<RoutineState, detail::RoutineBlocks>{});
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
  if (s.handle.done() || s.stopRequested) {
    finish(s);
  } else if (p.wait.kind == WaitKind::EndOfFrame) {
    endOfFrameWaits_ = true;
    endOfFrameAsks_++;
  }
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
  auto take = [&](TimerQueue& queue, double now) {
    queue.seal();
    bool emptied = false;
    for (TimerRun& run : queue.runs) {
      while (run.head < run.items.size() && now + 1e-9 >= run.items[run.head].target) {
        Timer& t = run.items[run.head++];
        // Every wait lasts at least one frame, a wait of no seconds too.
        if (t.suspendFrame >= frame_) notYet.push_back(std::move(t));
        else due_.push_back(std::move(t));
      }
      if (run.size() == 0) {
        emptied = true;
        // Its storage takes the timers pushed next, so a crowd that waits together does not
        // grow a fresh list every time it sets off again.
        if (queue.incoming.empty() && run.items.capacity() > queue.incoming.capacity()) {
          run.items.clear();
          run.head = 0;
          std::swap(run.items, queue.incoming);
        }
      }
    }
    if (emptied) std::erase_if(queue.runs, [](const TimerRun& r) { return r.size() == 0; });
    for (auto& t : notYet) queue.push(std::move(t));
    notYet.clear();
  };
  take(scaledTimers_, scaledTime_);
  take(realTimers_, realTime_);
  // Timers that ran out together come in start order already; only a mix needs sorting.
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
      // The next ones are asked for early, in two steps: a state well ahead, then the frame of
      // one whose state should have arrived by now. Both lie scattered enough that waiting for
      // each in turn is most of a resume's cost.
      if (d + 16 < due_.size()) __builtin_prefetch(due_[d + 16].state.get());
      if (d + 8 < due_.size()) {
        const char* frame = static_cast<const char*>(due_[d + 8].state->handle.address());
        __builtin_prefetch(frame);
        __builtin_prefetch(frame + 64);
        __builtin_prefetch(frame + 128);
      }
      RoutineState& s = *due_[d].state;
      const std::size_t at = d++;
      if (s.timed) {
        s.timed = false;
        if (s.finished || !s.handle) {
          // It finished while waiting and was counted among the stale timers then.
          if (staleTimers_ > 0) staleTimers_--;
          continue;
        }
      }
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
  // Waits in seconds never end in this phase: only the polled routines are looked at, and
  // only while one of them may wait for this phase: a routine comes to such a wait only by
  // being resumed, which notes it. A pass clears the note once it finds no routine still
  // waiting, none that began such a wait meanwhile, and none rejoining the polled ones later
  // (a due routine that took such a wait in a pass inside a pass sits there until the lists
  // are merged); every pass it skips would have found no routine ready.
  if (endOfFrameWaits_) {
    const std::uint64_t asks = endOfFrameAsks_;
    bool waiting = false;
    const std::size_t n = polled_.size();
    for (std::size_t i = 0; i < n; ++i) {
      RoutineState* s = polled_[i].get();
      if (!s || s->finished || !s->handle) continue;
      const WaitSpec& w = s->handle.promise().wait;
      if (!ready(w, true)) {
        waiting = waiting || w.kind == WaitKind::EndOfFrame;
        continue;
      }
      resume(*s);
      if (!s->finished && isTimed(*s)) {
        pushTimer(std::move(polled_[i]));
        stalePolled_++;
      }
    }
    if (!waiting && endOfFrameAsks_ == asks && rejoined_.empty()) endOfFrameWaits_ = false;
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
  if (finishedSinceCompact_ > 0 && staleTimers_ > 32 && staleTimers_ * 2 > scaledTimers_.size() + realTimers_.size()) dropFinishedTimers();
  finishedSinceCompact_ = 0;
}

void RoutineScheduler::dropFinishedTimers() {
  auto gone = [](const Timer& t) { return t.state->finished; };
  for (auto* queue : {&scaledTimers_, &realTimers_}) {
    std::erase_if(queue->incoming, gone);
    for (TimerRun& r : queue->runs) {
      r.items.erase(r.items.begin(), r.items.begin() + static_cast<std::ptrdiff_t>(r.head));
      r.head = 0;
      std::erase_if(r.items, gone);
    }
    std::erase_if(queue->runs, [](const TimerRun& r) { return r.size() == 0; });
  }
  staleTimers_ = 0;
}

std::size_t RoutineScheduler::liveCount() const {
  auto live = [](const StatePtr& s) { return s && !s->finished; };
  std::size_t n = 0;
  for (auto* list : {&polled_, &rejoined_}) n += static_cast<std::size_t>(std::count_if(list->begin(), list->end(), live));
  for (auto* queue : {&scaledTimers_, &realTimers_}) queue->forEach([&](const Timer& t) { n += live(t.state) ? 1 : 0; });
  n += static_cast<std::size_t>(std::count_if(due_.begin(), due_.end(), [&](const Timer& t) { return live(t.state); }));
  return n;
}

}  // namespace hv
