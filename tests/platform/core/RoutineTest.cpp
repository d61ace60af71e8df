#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

struct Recorder : Component {
  std::vector<std::string> log;
  void update() override { log.push_back("update"); }
  void lateUpdate() override { log.push_back("late"); }
};

Routine steps(Recorder* r, std::vector<std::string>* out) {
  out->push_back("first");
  co_await NextFrame{};
  out->push_back("second");
  co_await NextFrame{};
  out->push_back("third");
}

Routine waitScaled(double s, int* done) {
  co_await WaitSeconds(s);
  *done = 1;
}

Routine waitReal(double s, int* done) {
  co_await WaitRealSeconds(s);
  *done = 1;
}

struct Guard {
  int* counter;
  ~Guard() { (*counter)++; }
};

Routine guarded(int* destroyed) {
  Guard g{destroyed};
  for (;;) co_await NextFrame{};
}

Routine throwing() {
  co_await NextFrame{};
  throw std::runtime_error("boom");
}

}  // namespace

TEST(Routine, starting_runs_to_the_first_wait_synchronously_and_each_wait_lasts_a_frame) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  std::vector<std::string> out;
  r->startRoutine(steps(r, &out));
  EXPECT_EQ(out, std::vector<std::string>{"first"});
  w.step();
  EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
  w.step();
  EXPECT_EQ(out.back(), "third");
}

TEST(Routine, condition_wait_true_at_once_still_waits_one_frame) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int n = 0;
  auto body = [](int* n) -> Routine {
    auto always = [] { return true; };
    co_await WaitUntil(always);
    (*n)++;
    auto never = [] { return false; };
    co_await WaitWhile(never);
    (*n)++;
  };
  r->startRoutine(body(&n));
  EXPECT_EQ(n, 0);
  w.step();
  EXPECT_EQ(n, 1);
  w.step();
  EXPECT_EQ(n, 2);
}

TEST(Routine, scaled_waits_freeze_at_time_scale_zero_while_real_waits_go_on) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int scaled = 0, real = 0;
  r->startRoutine(waitScaled(1.0, &scaled));
  r->startRoutine(waitReal(1.0, &real));
  w.engine.setTimeScale(0);
  w.step(120);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  w.engine.setTimeScale(1);
  w.step(59);
  EXPECT_EQ(scaled, 0);
  w.step(1);
  EXPECT_EQ(scaled, 1);
}

TEST(Routine, a_one_second_wait_ends_after_sixty_frames_at_scale_one_and_five_times_later_at_point_two) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int a = 0, b = 0;
  r->startRoutine(waitScaled(1.0, &a));
  w.step(59);
  EXPECT_EQ(a, 0);
  w.step();
  EXPECT_EQ(a, 1);
  w.engine.setTimeScale(0.2f);
  r->startRoutine(waitScaled(1.0, &b));
  w.step(299);
  EXPECT_EQ(b, 0);
  w.step(2);
  EXPECT_EQ(b, 1);
}

TEST(Routine, a_frame_longer_than_the_longest_step_counts_as_that_step_and_a_shorter_one_as_it_was) {
  TestWorld w;
  const float longest = w.engine.time().maximumDeltaTime;
  struct Case {
    double real;
    double counted;
  };
  for (const Case& c : {Case{0.01, 0.01}, Case{0.2, 0.2}, Case{0.3, 0.3}, Case{2.0, longest}, Case{30.0, longest}}) {
    const double before = w.engine.time().time;
    w.engine.step(c.real);
    EXPECT_NEAR(w.engine.time().deltaTime, c.counted, 1e-6) << c.real;
    EXPECT_NEAR(w.engine.time().unscaledDeltaTime, c.counted, 1e-6) << c.real;
    EXPECT_NEAR(w.engine.time().time - before, c.counted, 1e-6) << c.real;
  }
  // On a machine that manages only one frame in two seconds, a one-second wait takes three
  // frames, not sixty.
  auto* r = w.make("A")->addComponent<Recorder>();
  int done = 0;
  r->startRoutine(waitScaled(1.0, &done));
  for (int i = 0; i < 2; ++i) w.engine.step(2.0);
  EXPECT_EQ(done, 0);
  w.engine.step(2.0);
  EXPECT_EQ(done, 1);
}

TEST(Routine, end_of_frame_resumes_after_late_updates_in_the_same_frame) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  w.step();  // start() has run
  r->log.clear();
  std::vector<std::string>* log = &r->log;
  auto body = [](std::vector<std::string>* log) -> Routine {
    co_await NextFrame{};
    log->push_back("routine");
    co_await WaitEndOfFrame{};
    log->push_back("end");
  };
  r->startRoutine(body(log));
  w.step();
  EXPECT_EQ(r->log, (std::vector<std::string>{"update", "routine", "late", "end"}));
}

TEST(Routine, routines_resume_in_start_order) {
  TestWorld w;
  auto* a = w.make("A")->addComponent<Recorder>();
  auto* b = w.make("B")->addComponent<Recorder>();
  std::vector<std::string> out;
  auto body = [](std::vector<std::string>* out, std::string tag) -> Routine {
    for (int i = 0; i < 2; ++i) {
      co_await NextFrame{};
      out->push_back(tag);
    }
  };
  b->startRoutine(body(&out, "b"));
  a->startRoutine(body(&out, "a"));
  w.step(2);
  EXPECT_EQ(out, (std::vector<std::string>{"b", "a", "b", "a"}));
}

TEST(Routine, waits_in_seconds_and_waits_in_frames_ending_in_one_frame_resume_together_in_start_order) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  std::vector<std::string> out;
  // Each routine takes turns between half a frame's seconds and the next frame, so that every
  // frame some of them come back from waiting seconds and some from waiting a frame.
  auto alternating = [](std::vector<std::string>* out, std::string tag, int secondsOn) -> Routine {
    for (int i = 0; i < 4; ++i) {
      if (i % 2 == secondsOn) co_await WaitSeconds(0.5 / 60.0);
      else co_await NextFrame{};
      out->push_back(tag + std::to_string(i));
    }
  };
  r->startRoutine(alternating(&out, "a", 0));
  r->startRoutine(alternating(&out, "b", 1));
  r->startRoutine(alternating(&out, "c", 0));
  r->startRoutine(alternating(&out, "d", 1));
  for (int frame = 0; frame < 4; ++frame) {
    out.clear();
    w.step();
    const std::string i = std::to_string(frame);
    EXPECT_EQ(out, (std::vector<std::string>{"a" + i, "b" + i, "c" + i, "d" + i})) << "frame " << frame;
  }
}

TEST(Routine, a_wait_of_no_seconds_lasts_a_frame_and_a_long_wait_stopped_early_ends_at_once) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int zeroDone = 0;
  r->startRoutine(waitScaled(0, &zeroDone));
  EXPECT_EQ(zeroDone, 0);
  w.step();
  EXPECT_EQ(zeroDone, 1);

  const std::size_t before = w.engine.routines().liveCount();
  int destroyed = 0;
  auto longWait = [](int* destroyed) -> Routine {
    Guard g{destroyed};
    co_await WaitSeconds(1000);
  };
  auto h = r->startRoutine(longWait(&destroyed));
  EXPECT_EQ(w.engine.routines().liveCount(), before + 1);
  w.step(3);
  r->stopRoutine(h);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(h.finished());
  EXPECT_EQ(w.engine.routines().liveCount(), before);
  w.step(3);
  EXPECT_EQ(w.engine.routines().liveCount(), before);
}

TEST(Routine, stopping_destroys_the_frame_and_runs_destructors_of_locals) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int destroyed = 0;
  auto h = r->startRoutine(guarded(&destroyed));
  w.step(3);
  EXPECT_EQ(destroyed, 0);
  r->stopRoutine(h);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(h.finished());
}

TEST(Routine, stop_from_inside_takes_effect_at_the_next_suspension) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int after = 0;
  auto body = [](Recorder* r, int* after) -> Routine {
    co_await NextFrame{};
    r->stopAllRoutines();
    (*after)++;  // still runs: the stop lands when this routine next waits
    co_await NextFrame{};
    (*after)++;
  };
  r->startRoutine(body(r, &after));
  w.step(3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(w.engine.routines().liveCount(), 0u);
}

TEST(Routine, destroying_or_deactivating_the_owner_stops_its_routines) {
  TestWorld w;
  auto* a = w.make("A")->addComponent<Recorder>();
  auto* b = w.make("B")->addComponent<Recorder>();
  int da = 0, db = 0;
  a->startRoutine(guarded(&da));
  b->startRoutine(guarded(&db));
  w.engine.destroy(&a->gameObject());
  b->gameObject().setActive(false);
  EXPECT_EQ(db, 1);
  w.step();
  EXPECT_EQ(da, 1);
  EXPECT_EQ(w.engine.routines().liveCount(), 0u);
}

TEST(Routine, an_escaping_exception_is_logged_with_its_owner_and_ends_only_that_routine) {
  TestWorld w;
  auto* r = w.make("Thrower")->addComponent<Recorder>();
  hvtest::LogCounter errors(LogLevel::Error);
  int other = 0;
  r->startRoutine(throwing());
  r->startRoutine(waitScaled(0.05, &other));
  w.step(5);
  EXPECT_EQ(errors.count, 1);
  EXPECT_NE(errors.last.find("Thrower"), std::string::npos);
  EXPECT_EQ(other, 1);
  Log::resetCounts();
}

TEST(Routine, awaiting_another_routine_resumes_after_it_finished) {
  TestWorld w;
  auto* r = w.make("A")->addComponent<Recorder>();
  int inner = 0, outer = 0;
  auto body = [](Recorder* r, int* inner, int* outer) -> Routine {
    RoutineHandle h = r->startRoutine(waitScaled(0.1, inner));
    co_await h;
    *outer = *inner ? 1 : -1;
  };
  r->startRoutine(body(r, &inner, &outer));
  w.step(5);
  EXPECT_EQ(outer, 0);
  w.step(5);
  EXPECT_EQ(outer, 1);
}

TEST(Routine, starting_on_an_inactive_object_is_refused) {
  TestWorld w;
  auto* g = w.make("A");
  auto* r = g->addComponent<Recorder>();
  g->setActive(false);
  hvtest::LogCounter warnings(LogLevel::Warning);
  int done = 0;
  auto h = r->startRoutine(waitScaled(0, &done));
  EXPECT_FALSE(h.valid());
  EXPECT_EQ(warnings.count, 1);
}

namespace {

// Counts the copies of a captured value alive, so a capture destroyed twice shows as a negative.
struct CaptureCount {
  int* alive;
  explicit CaptureCount(int* a) : alive(a) { ++*alive; }
  CaptureCount(const CaptureCount& o) : alive(o.alive) { ++*alive; }
  ~CaptureCount() { --*alive; }
};

struct Panel : Component {};

// The shape of a scenario waiting on a screen: a handle to a component captured by the
// condition, the owner torn down with the engine afterwards.
Routine waitOnPanel(Ref<Panel> panel, int* alive) {
  CaptureCount count(alive);
  auto shown = [panel, count] { return panel.alive(); };
  co_await WaitUntil(shown);
  auto gone = [panel, count] { return panel.alive(); };
  co_await WaitWhile(gone);
}

}  // namespace

TEST(Routine, a_lambda_built_inside_the_co_await_is_refused_and_a_named_one_is_taken) {
  auto inPlace = [] { return true; };
  using Closure = decltype(inPlace);
  // Built in place, the compiler would destroy the lambda's captures twice.
  EXPECT_FALSE((std::is_constructible_v<WaitUntil, Closure>));
  EXPECT_FALSE((std::is_constructible_v<WaitWhile, Closure&&>));
  EXPECT_TRUE((std::is_constructible_v<WaitUntil, Closure&>));
  EXPECT_TRUE((std::is_constructible_v<WaitWhile, const Closure&>));
  EXPECT_TRUE((std::is_constructible_v<WaitUntil, std::function<bool()>>));
}

TEST(Routine, a_condition_releases_its_captured_handle_once_when_the_engine_shuts_down) {
  int alive = 0;
  std::weak_ptr<Object> watch;
  {
    TestWorld w;
    auto* owner = w.make("Scenario")->addComponent<Recorder>();
    auto* panel = w.make("Panel")->addComponent<Panel>();
    watch = panel->shared_from_this();
    Ref<Panel> held(panel);
    owner->startRoutine(waitOnPanel(held, &alive));
    w.step(2);
    w.engine.destroy(&panel->gameObject());
    w.step(2);
    EXPECT_EQ(alive, 0) << "the routine ended and let its captures go";
    EXPECT_TRUE(held.get() != nullptr) << "a destroyed panel stays readable while its scene is loaded";
  }
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(watch.expired());
}

namespace {

// Starts its routine from the update or the late update of a chosen frame.
struct LateStarter : Component {
  std::uint64_t onFrame = 0;
  bool fromLate = false;
  std::function<Routine()> make;
  void update() override {
    if (!fromLate && engine().time().frameCount == onFrame) startRoutine(make());
  }
  void lateUpdate() override {
    if (fromLate && engine().time().frameCount == onFrame) startRoutine(make());
  }
};

}  // namespace

// However a routine comes to wait for the end of a frame, that frame's end (or the next one's,
// when it asked from an end of frame) resumes it, also after frames in which nobody waited.
TEST(Routine, every_wait_for_the_end_of_a_frame_ends_there_however_the_routine_came_to_it) {
  struct Case {
    const char* what;
    bool fromLate;                  // started from a late update rather than an update
    int before;                     // frames waited before the end-of-frame wait
    bool secondsBefore;             // ... as a wait in seconds rather than frame by frame
    int again;                      // end-of-frame waits in a row
    std::vector<std::uint64_t> at;  // frames whose end resumed it, from frame 5 on
  };
  const Case cases[] = {
      {"asked in the update that started it", false, 0, false, 1, {5}},
      {"asked in the late update that started it", true, 0, false, 1, {5}},
      {"asked again from each end of frame", false, 0, false, 3, {5, 6, 7}},
      {"asked after frames of waiting", false, 3, false, 1, {7}},
      {"asked when a wait in seconds ran out", false, 0, true, 2, {8, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    std::vector<std::uint64_t> at;
    // An earlier routine that waited for an end of frame and finished, so the frames between
    // have nobody waiting for one.
    auto* early = w.make("Early")->addComponent<Recorder>();
    auto once = [](std::vector<std::uint64_t>*) -> Routine { co_await WaitEndOfFrame{}; };
    early->startRoutine(once(&at));
    auto* s = w.make("Starter")->addComponent<LateStarter>();
    s->onFrame = 5;
    s->fromLate = c.fromLate;
    Engine* e = &w.engine;
    s->make = [&c, &at, e]() {
      auto body = [](const Case* c, std::vector<std::uint64_t>* at, Engine* e) -> Routine {
        if (c->secondsBefore) co_await WaitSeconds(3.5 / 60.0);
        for (int i = 0; i < c->before; ++i) co_await NextFrame{};
        for (int i = 0; i < c->again; ++i) {
          co_await WaitEndOfFrame{};
          at->push_back(e->time().frameCount);
        }
      };
      return body(&c, &at, e);
    };
    w.step(12);
    EXPECT_EQ(at, c.at);
  }
}
