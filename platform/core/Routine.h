#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the frame loop once per
// frame after the updates, in the order they were started.
//
// GCC 12's coroutines have rough edges, so the house rules are: routine parameters by value;
// build a lambda in its own statement before the co_await that uses it; routines start
// suspended and startRoutine() resumes them once by hand (so starting one still runs it up to
// its first wait).
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace hv {

class Component;
class RoutineScheduler;
struct RoutineState;

enum class WaitKind { None, NextFrame, ScaledSeconds, RealSeconds, Until, While, EndOfFrame, Routine };

struct WaitSpec {
  // What every wait sets comes first; the condition and the awaited routine, which only some
  // waits use, lie after it.
  WaitKind kind = WaitKind::None;
  bool endOfFramePhase = false;  // suspended during the end-of-frame phase
  double seconds = 0;   // requested length
  double target = 0;    // scaled or real time at which it ends
  std::uint64_t suspendFrame = 0;
  std::function<bool()> condition;  // only while waiting Until / While
  std::shared_ptr<RoutineState> other;  // only while waiting on a Routine
};

class Routine {
 public:
  struct promise_type {
    // The exception, read after every resume, lies beside the frame's header and the wait.
    std::exception_ptr exception;
    RoutineState* state = nullptr;
    WaitSpec wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
    // Frames are kept together, in the order routines start (see Pool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) { destroy(); h_ = o.h_; o.h_ = {}; }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }
  Handle release() { Handle h = h_; h_ = {}; return h; }
  bool valid() const { return static_cast<bool>(h_); }

 private:
  void destroy() { if (h_) { h_.destroy(); h_ = {}; } }
  Handle h_;
};

// What the scheduler keeps of a started routine; shared with handles and waiters.
struct RoutineState {
  // What a resume reads sits together at the front; the owner's name is only for messages.
  Routine::Handle handle;
  bool running = false;    // inside resume() right now
  bool finished = false;   // ran to its end, threw, or was stopped
  bool stopRequested = false;
  bool timed = false;      // kept in the scheduler's timers rather than looked at every frame
  std::uint64_t id = 0;
  Component* owner = nullptr;
  std::string ownerName;
};

namespace detail {
void stampWait(WaitSpec& w);
// Makes w a fresh wait of that kind, as `w = WaitSpec{}` followed by setting the kind would.
// Only waits Until or While hold a condition and only a wait on a routine holds one, so after
// any other wait both are empty already and are left untouched: a timer's resume then writes
// none of the memory they lie in.
inline void resetWait(WaitSpec& w, WaitKind kind) {
  const WaitKind before = w.kind;
  if (before == WaitKind::Until || before == WaitKind::While) w.condition = nullptr;
  if (before == WaitKind::Routine) w.other.reset();
  w.kind = kind;
  w.endOfFramePhase = false;
  w.seconds = 0;
  w.target = 0;
  w.suspendFrame = 0;
}
}  // namespace detail

// A started routine. Waitable: co_await handle resumes once that routine has finished.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
  bool valid() const { return static_cast<bool>(s_); }
  bool running() const { return s_ && !s_->finished; }
  bool finished() const { return !s_ || s_->finished; }
  const std::shared_ptr<RoutineState>& state() const { return s_; }
  bool operator==(const RoutineHandle& o) const { return s_ == o.s_; }

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    detail::resetWait(h.promise().wait, WaitKind::Routine);
    h.promise().wait.other = s_;
    stamp(h.promise().wait);
  }
  void await_resume() const noexcept {}

 private:
  static void stamp(WaitSpec& w);
  std::shared_ptr<RoutineState> s_;
};


struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's routine phase.
struct NextFrame : WaitBase {
  void await_suspend(Routine::Handle h) const noexcept {
    detail::resetWait(h.promise().wait, WaitKind::NextFrame);
    detail::stampWait(h.promise().wait);
  }
};

// Scaled seconds: frozen while the time scale is 0.
struct WaitSeconds : WaitBase {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const noexcept {
    detail::resetWait(h.promise().wait, WaitKind::ScaledSeconds);
    h.promise().wait.seconds = seconds;
    detail::stampWait(h.promise().wait);
  }
};

// Real (unscaled) seconds: go on while the time scale is 0.
struct WaitRealSeconds : WaitBase {
  double seconds;
  explicit WaitRealSeconds(double s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const noexcept {
    detail::resetWait(h.promise().wait, WaitKind::RealSeconds);
    h.promise().wait.seconds = seconds;
    detail::stampWait(h.promise().wait);
  }
};

// A condition a wait may take: a named lambda (or any lvalue callable) or a ready
// std::function. GCC 12 destroys a capturing lambda built inside a co_await expression twice
// (a captured handle is released twice, a captured string freed twice), so a lambda written in
// place is refused here: name it in a statement before the co_await.
template <class F>
concept WaitCondition = std::is_lvalue_reference_v<F> || std::same_as<std::remove_cvref_t<F>, std::function<bool()>>;

// Resumes in the first later frame in which the condition holds.
struct WaitUntil : WaitBase {
  std::function<bool()> condition;
  template <class F>
    requires WaitCondition<F>
  explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {}
  template <class F>
    requires(!WaitCondition<F>)
  explicit WaitUntil(F&&) = delete;  // name the lambda before the co_await
  void await_suspend(Routine::Handle h) noexcept {
    detail::resetWait(h.promise().wait, WaitKind::Until);
    h.promise().wait.condition = std::move(condition);
    detail::stampWait(h.promise().wait);
  }
};

// Resumes in the first later frame in which the condition no longer holds.
struct WaitWhile : WaitBase {
  std::function<bool()> condition;
  template <class F>
    requires WaitCondition<F>
  explicit WaitWhile(F&& c) : condition(std::forward<F>(c)) {}
  template <class F>
    requires(!WaitCondition<F>)
  explicit WaitWhile(F&&) = delete;  // name the lambda before the co_await
  void await_suspend(Routine::Handle h) noexcept {
    detail::resetWait(h.promise().wait, WaitKind::While);
    h.promise().wait.condition = std::move(condition);
    detail::stampWait(h.promise().wait);
  }
};

// Resumes at the end of the current frame, after the late updates (or at the end of the next
// frame when awaited during the end-of-frame phase).
struct WaitEndOfFrame : WaitBase {
  void await_suspend(Routine::Handle h) const noexcept {
    detail::resetWait(h.promise().wait, WaitKind::EndOfFrame);
    detail::stampWait(h.promise().wait);
  }
};

// Runs the routines of every component, in start order.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle start(Component* owner, Routine r);
  void stop(const RoutineHandle& h);
  void stopAll(Component* owner);
  // The routine phase and the end-of-frame phase of a frame.
  void runFrame(std::uint64_t frame, double scaledTime, double realTime);
  void runEndOfFrame(std::uint64_t frame, double scaledTime, double realTime);
  std::size_t liveCount() const;
  void clear();

  // Where waits read the clock when they suspend.
  std::uint64_t frame() const { return frame_; }
  double scaledTime() const { return scaledTime_; }
  double realTime() const { return realTime_; }
  bool inEndOfFramePhase() const { return inEndOfFrame_; }

  // The scheduler of the running engine, read by waits when they suspend.
  static RoutineScheduler*& current();

  void setClock(std::uint64_t frame, double scaledTime, double realTime) {
    frame_ = frame;
    scaledTime_ = scaledTime;
    realTime_ = realTime;
  }

 private:
  using StatePtr = std::shared_ptr<RoutineState>;
  // A routine waiting a number of seconds, by the time it ends; ties in start order.
  struct Timer {
    double target;
    std::uint64_t id;
    std::uint64_t suspendFrame;  // the wait's, kept here so taking due timers reads only this list
    StatePtr state;
  };
  static bool earlierFirst(const Timer& a, const Timer& b) { return a.target < b.target || (a.target == b.target && a.id < b.id); }
  // The timers of one clock. Routines that wait together were mostly resumed together, so
  // their timers come in long stretches already in order: each stretch is kept as a sorted
  // run and read from its front, instead of sifting every timer through a heap one by one.
  // A run is merged into the one before it once it is at least half that one's size, so the
  // runs stay few (each more than twice the next) and merging reads memory in order.
  struct TimerRun {
    std::vector<Timer> items;
    std::size_t head = 0;  // items before it have been taken
    std::size_t size() const { return items.size() - head; }
  };
  struct TimerQueue {
    std::vector<Timer> incoming;  // pushed since the last take, in push order
    std::vector<TimerRun> runs;
    void push(Timer t) { incoming.push_back(std::move(t)); }
    void seal();
    std::size_t size() const;
    template <class F>
    void forEach(F&& f) const {
      for (const auto& t : incoming) f(t);
      for (const auto& r : runs)
        for (std::size_t i = r.head; i < r.items.size(); ++i) f(r.items[i]);
    }
    void clear() { incoming.clear(); runs.clear(); }
  };

  bool ready(const WaitSpec& w, bool endPhase) const;
  void resume(RoutineState& s);
  void finish(RoutineState& s);
  // Where a routine that has just suspended waits next: its timers or the polled list.
  static bool isTimed(const RoutineState& s);
  void pushTimer(StatePtr&& s);
  void takeDueTimers();
  void dropFinishedTimers();
  void compact();

  // Routines whose wait is looked at in every pass (the next frame, a condition, another
  // routine, the end of the frame), in the order they started. A routine waiting seconds sits
  // in a timer heap instead, so a long wait costs nothing until it ends.
  std::vector<StatePtr> polled_;
  TimerQueue scaledTimers_, realTimers_;
  // This pass's timers that ran out, in start order. Their routines still count as timed until
  // the pass reaches them, which is also where one that finished meanwhile is let go.
  std::vector<Timer> due_;
  std::vector<StatePtr> rejoined_;  // due routines now waiting on something polled
  std::size_t stalePolled_ = 0;     // entries of polled_ moved to the timers
  std::size_t staleTimers_ = 0;     // timers whose routine finished before its time
  int passDepth_ = 0;
  std::uint64_t nextId_ = 1;
  std::uint64_t frame_ = 0;
  double scaledTime_ = 0, realTime_ = 0;
  bool inEndOfFrame_ = false;
  // Whether a routine may be waiting for the end of a frame: set by every such wait, cleared by
  // an end-of-frame pass that found none, so the passes of frames without one look at nothing.
  bool endOfFrameWaits_ = false;
  std::uint64_t endOfFrameAsks_ = 0;  // end-of-frame waits begun so far
  std::size_t finishedSinceCompact_ = 0;
  // Unfinished routines per owner, in the order they started, so stopping an owner costs its
  // own routines and not a walk over every routine alive.
  std::unordered_map<const Component*, std::vector<std::shared_ptr<RoutineState>>> liveByOwner_;
};

}  // namespace hv
