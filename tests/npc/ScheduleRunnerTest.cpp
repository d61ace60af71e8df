/*
 * Drives NPCs through daily schedules in a small test world and checks which entry runs, where the
 * agent is sent and what state is left behind. The fixture builds clock, hub, player, exit and
 * seats; its make() puts a recording agent, a counting animator and an Interactable together
 * around one definition. A test then sets the clock by hand, steps frames and compares the
 * recorded orders and the NPC's flags. Two progress records are read: the runner's, which carries
 * out an entry, and the tracker's, which resets the NPC between entries. Definitions and clock go
 * in before the first step, since that step already acts on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/InGameTime.h"
#include "npc/Interactable.h"
#include "npc/NpcAnimator.h"
#include "npc/PlaceToSit.h"
#include "npc/StraightLineAgent.h"
#include "support/TestWorld.h"

namespace {

using Kind = Schedule::TypeOfEvent;

// Walks like the straight-line agent and remembers every destination it was given and the frame.
class RecordingAgent : public StraightLineAgent {
 public:
  struct Order {
    hv::Vec3 to;
    std::uint64_t frame;
  };
  std::vector<Order> orders;
  // The order is noted before the base class acts on it, stamped with the current frame. A call
  // qualified with StraightLineAgent:: bypasses this override and leaves no record, which the
  // pausing test uses to stop an agent without adding to the count.
  void setDestination(const hv::Vec3& target) override {
    orders.push_back({target, engine().time().frameCount});
    StraightLineAgent::setDestination(target);
  }
  int ordersInFrame(std::uint64_t f) const {
    return static_cast<int>(std::count_if(orders.begin(), orders.end(), [f](const Order& o) { return o.frame == f; }));
  }
  // Looks through the whole history, not just the current destination, so a false result means the
  // agent was not once sent within a millimetre of p through this override.
  bool everHeadedFor(const hv::Vec3& p) const {
    return std::any_of(orders.begin(), orders.end(), [&](const Order& o) { return hv::Vec3::distance(o.to, p) < 1e-3f; });
  }
};

// Keeps parameters and counts cross-fades per frame.
class CountingAnimator : public hv::Component, public NpcAnimator {
 public:
  std::map<std::string, bool> bools;
  std::string state = "Idle";
  std::map<std::uint64_t, int> fadesByFrame;
  void setBool(const std::string& n, bool v) override { bools[n] = v; }
  // A parameter that was never set reads as false, and find() keeps the query from adding an entry
  // to the map.
  bool getBool(const std::string& n) const override {
    auto it = bools.find(n);
    return it != bools.end() && it->second;
  }
  void setInteger(const std::string&, int) override {}
  int getInteger(const std::string&) const override { return 0; }
  void crossFade(const std::string& s, float) override {
    state = s;
    fadesByFrame[engine().time().frameCount]++;
  }
  std::string currentState() const override { return state; }
  // Frames before `from` are left out, so a caller can pass over the fades of an entry's start.
  // With no fades in range the result is 0.
  int mostFadesInOneFrame(std::uint64_t from) const {
    int m = 0;
    for (auto& [f, n] : fadesByFrame)
      if (f >= from) m = std::max(m, n);
    return m;
  }
};

// Times are clock readings written as hhmm integers, so 830 is half past eight. The start belongs
// to the window and the end does not: at 830 an entry of 800 to 830 is over and one of 830 to 900
// is in force. Other fields, such as benchID or npcName, are filled in by the test afterwards.
Schedule entry(int start, int end, Kind kind, std::vector<hv::Vec3> places = {}) {
  Schedule s;
  s.startOfEvent = start;
  s.endOfEvent = end;
  s.typeOfEvent = kind;
  for (auto& p : places) s.destinations.push_back({p});
  return s;
}

// The three places lie 10 m from the origin in different directions, so an order for one cannot be
// mistaken for an order for another, and an NPC starting at the origin has a real walk to each.
const hv::Vec3 kPlaceA{10, 0, 0}, kPlaceB{0, 0, 10}, kPlaceC{-10, 0, 0};

// Shared world of the runner tests. The raw pointers refer to objects made in w, so they are
// usable only while that world keeps those objects.
struct RunnerWorld : ::testing::Test {
  hvtest::TestWorld w{"schedule"};
  InGameTime* clock = nullptr;
  GameScript* hub = nullptr;
  hv::GameObject* player = nullptr;
  hv::GameObject* exit = nullptr;
  std::vector<hv::Ref<hv::GameObject>> seats;

  // Handles to one NPC. The component pointers dangle once a test destroys the NPC's object; def
  // is shared and outlives it. Tests compare activePath with addresses inside def->schedules, so
  // that vector must not be resized after make().
  struct Npc {
    std::shared_ptr<NPCScript> def;
    Interactable* npc = nullptr;
    RecordingAgent* agent = nullptr;
    CountingAnimator* anim = nullptr;
  };

  void SetUp() override {
    clock = w.make("Clock")->addComponent<InGameTime>();
    hub = w.make("GameCore")->addComponent<GameScript>();
    player = w.make("Player");
    player->transform().setPosition({0, 0, -20});
    exit = w.make("GoToHomeNPCDoor");
    exit->transform().setPosition({0, 0.5f, 30});
    // The benches stand at x = 0, 2 and 4, and their index in seats is what an entry's benchID
    // selects: benchID 1 means the bench at x = 2.
    for (int i = 0; i < 3; ++i) {
      auto* seat = w.make("Bench" + std::to_string(i));
      seat->transform().setPosition({static_cast<float>(i) * 2.0f, 0.5f, -8});
      seat->addComponent<PlaceToSit>();
      seats.push_back(seat->ref());
    }
    at(800);
  }
  void TearDown() override {
  }

  // Jumps straight to a time without passing through the minutes between. The NPCs react to it in
  // the frames stepped afterwards.
  void at(int hhmm) { clock->worldTime = hhmm; }

  // Builds an NPC whose agent sits on its own object and whose animator sits on a child model.
  // Fields are filled after the components are added but before the caller steps. The seats are
  // handed over here too, so a test with a bench of its own adds it to seats before calling this.
  Npc make(const std::string& name, std::vector<Schedule> schedules, hv::Vec3 pos = {}) {
    Npc n;
    n.def = std::make_shared<NPCScript>();
    n.def->npcName = name;
    n.def->schedules = std::move(schedules);
    auto* obj = w.make(name);
    obj->transform().setPosition(pos);
    n.agent = obj->addComponent<RecordingAgent>();
    auto* model = w.make("Model", &obj->transform());
    n.anim = model->addComponent<CountingAnimator>();
    n.npc = obj->addComponent<Interactable>();
    n.npc->npc = n.def;
    n.npc->animatedModel = model->ref();
    n.npc->gameTime = clock->self<InGameTime>();
    n.npc->GameCore = hub->self<GameScript>();
    n.npc->player = player->ref();
    n.npc->goHomeNpcGO = exit->ref();
    n.npc->publicSeats = seats;
    return n;
  }

  // Steps until the test holds, at most `frames` frames; whether it came to hold.
  bool stepUntil(const std::function<bool()>& test, int frames = 60 * 30) {
    // The condition is tested before each step, so one that already holds costs no frame, and once
    // more after the last step. The default limit is 1800 frames, 30 s at 60 frames a second.
    for (int i = 0; i < frames; ++i) {
      if (test()) return true;
      w.step();
    }
    return test();
  }
  static float dist(const Interactable* n, const hv::Vec3& p) { return hv::Vec3::distance(n->transform().position(), p); }
};

// ---- windows ----------------------------------------------------------------------------------

TEST_F(RunnerWorld, a_day_begun_late_skips_the_entries_already_over_and_starts_the_one_in_force) {
  // At 905 the windows ending at 830 and 900 are over and the one from 900 to 1000 is open, so the
  // runner has to arrive at index 2 without acting on 0 or 1.
  at(905);
  auto n = make("Late Riser", {entry(800, 830, Kind::StayAtOneLocation, {kPlaceA}), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB}),
                               entry(900, 1000, Kind::StayAtOneLocation, {kPlaceC})});
  w.step(5);
  EXPECT_EQ(n.npc->runnerProgress().entry, 2);
  EXPECT_TRUE(n.npc->runnerProgress().inActivity);
  EXPECT_EQ(n.npc->activePath, &n.def->schedules[2]);
  // Without at least one order, the two checks that A and B were not headed for would pass for an
  // NPC that did nothing.
  ASSERT_FALSE(n.agent->orders.empty());
  EXPECT_FALSE(n.agent->everHeadedFor(kPlaceA));
  EXPECT_FALSE(n.agent->everHeadedFor(kPlaceB));
  EXPECT_TRUE(n.agent->everHeadedFor(kPlaceC));
}

TEST_F(RunnerWorld, an_entry_is_left_in_the_minute_its_window_closes_and_the_next_begins_then) {
  auto n = make("Punctual", {entry(800, 830, Kind::StayAtOneLocation, {kPlaceA}), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  // The last minute of the first window. Two seconds of frames at 829 show that nothing moves on
  // early; the change to 830 alone must trigger the handover.
  at(829);
  w.step(120);
  EXPECT_EQ(n.npc->runnerProgress().entry, 0);
  EXPECT_EQ(n.npc->activePath, &n.def->schedules[0]);
  EXPECT_FALSE(n.agent->everHeadedFor(kPlaceB));
  at(830);
  // Four frames are the allowance for closing one entry and starting the next.
  w.step(4);
  EXPECT_EQ(n.npc->activePath, &n.def->schedules[1]);
  EXPECT_EQ(n.npc->runnerProgress().entry, 1);
  EXPECT_TRUE(n.agent->everHeadedFor(kPlaceB));
}

TEST_F(RunnerWorld, the_runner_never_goes_back_to_an_earlier_entry) {
  auto n = make("Forward Only", {entry(800, 830, Kind::StayAtOneLocation, {kPlaceA}), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  w.step(5);
  at(840);
  w.step(5);
  ASSERT_EQ(n.npc->runnerProgress().entry, 1);
  // Marks the end of the legitimate orders. Place A was ordered earlier in the morning, so
  // everHeadedFor() could not tell a revived entry from the original one; only orders after this
  // count are examined.
  std::size_t ordersBefore = n.agent->orders.size();
  // A clock set back (a reload, a console command) does not revive the morning's entry.
  at(810);
  w.step(120);
  EXPECT_EQ(n.npc->runnerProgress().entry, 1);
  EXPECT_EQ(n.npc->trackerProgress().entry, 1);
  for (std::size_t i = ordersBefore; i < n.agent->orders.size(); ++i) EXPECT_GT(hv::Vec3::distance(n.agent->orders[i].to, kPlaceA), 1e-3f);
  // Closing the second window shows that runner and tracker were still waiting on entry 1 after
  // the clock went back, and were not stuck on the earlier time.
  at(900);
  w.step(5);
  EXPECT_TRUE(n.npc->runnerProgress().finished);
  EXPECT_TRUE(n.npc->trackerProgress().finished);
}

TEST_F(RunnerWorld, the_tracker_resets_before_the_runner_sets_the_new_entrys_targets) {
  // The seat is taken by the runner when the entry starts; a reset after it would drop it.
  Schedule sit = entry(830, 900, Kind::SitAtPublicSeat);
  sit.benchID = 1;
  auto n = make("Bench Sitter", {entry(800, 830, Kind::StayAtOneLocation, {kPlaceA}), sit});
  w.step(10);
  at(830);
  ASSERT_TRUE(stepUntil([&] { return n.npc->runnerProgress().entry == 1 && n.npc->runnerProgress().inActivity; }, 10));
  // The seat is checked before each step, starting with the frame in which the entry was first
  // seen running, so a late reset shows up even if the seat were set again afterwards.
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(n.npc->targetSitPlace.get(), seats[1].get());
    w.step();
  }
  EXPECT_EQ(n.npc->activePath, &n.def->schedules[1]);
}

TEST_F(RunnerWorld, when_both_wake_in_one_frame_the_tracker_goes_first) {
  // Made while its window is open, the NPC's tracker and runner wake in the same frame.
  Schedule sit = entry(800, 900, Kind::SitAtPublicSeat);
  sit.benchID = 0;
  auto n = make("Made Seated", {sit});
  w.step(3);
  ASSERT_TRUE(n.npc->runnerProgress().inActivity);
  EXPECT_EQ(n.npc->activePath, &n.def->schedules[0]);
  // A surviving seat is the evidence for the order: had the runner gone first, the tracker's reset
  // would have cleared the seat it had just set.
  EXPECT_EQ(n.npc->targetSitPlace.get(), seats[0].get());
}

TEST_F(RunnerWorld, a_window_already_open_when_the_npc_is_made_is_run_at_once) {
  // Set before the NPC is made, so its first frame falls in the opening minute of the window, with
  // no change of entry to wake it.
  at(830);
  auto n = make("Early", {entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  w.step(3);
  EXPECT_EQ(n.npc->activePath, &n.def->schedules[0]);
  EXPECT_TRUE(n.agent->everHeadedFor(kPlaceB));
}

// ---- activities ------------------------------------------------------------------------------

TEST_F(RunnerWorld, a_smoker_lights_up_only_after_arriving_and_while_not_busy) {
  Schedule smoke = entry(800, 900, Kind::StayAtOneLocation, {{3, 0, 0}});
  smoke.isSmoking = true;
  auto n = make("Smoker", {smoke});
  // Half a second is too short for the 3 m walk, so smoking at this point would mean it began on
  // the way.
  w.step(30);
  EXPECT_FALSE(n.npc->isSmoking);
  ASSERT_TRUE(stepUntil([&] { return n.npc->isSmoking; }));
  EXPECT_LT(dist(n.npc, {3, 0, 0}), 1.0f);
  EXPECT_EQ(n.anim->state, "Smoke");
}

TEST_F(RunnerWorld, class_time_walks_to_the_desk_and_sits_there) {
  auto* desk = w.make("Desk");
  desk->transform().setPosition({4, 0.5f, 4});
  auto n = make("Pupil", {entry(800, 900, Kind::ClassTime)});
  w.step(30);
  EXPECT_TRUE(n.agent->orders.empty());  // no desk yet: it waits where it is
  n.npc->GetDesk(nullptr, desk);
  // Sitting and a stopped agent are both required, so the position is measured at rest and not
  // during the last steps of the walk.
  ASSERT_TRUE(stepUntil([&] { return n.npc->isSitting && n.agent->isStopped(); }));
  EXPECT_LT(dist(n.npc, desk->transform().position()), 1.0f);
  // The end of the window must also get the pupil off the chair, or the next entry would start
  // with a seated NPC.
  at(900);
  ASSERT_TRUE(stepUntil([&] { return n.npc->runnerProgress().finished; }, 10));
  EXPECT_FALSE(n.npc->isSitting);
}

TEST_F(RunnerWorld, a_route_visits_its_waypoints_in_order_and_starts_over) {
  // Waypoints 1 m apart keep the round short. The fourth order tells a repeated route from one
  // that ends: the indexes run 0, 1, 2 and then 0 again.
  const hv::Vec3 a{1, 0, 0}, b{1, 0, 1}, c{0, 0, 1};
  auto n = make("Walker", {entry(800, 900, Kind::MultipleDestinations, {a, b, c})});
  ASSERT_TRUE(stepUntil([&] { return n.agent->orders.size() >= 4; }));
  EXPECT_EQ(hv::Vec3::distance(n.agent->orders[0].to, a), 0);
  EXPECT_EQ(hv::Vec3::distance(n.agent->orders[1].to, b), 0);
  EXPECT_EQ(hv::Vec3::distance(n.agent->orders[2].to, c), 0);
  EXPECT_EQ(hv::Vec3::distance(n.agent->orders[3].to, a), 0);
}

TEST_F(RunnerWorld, a_route_walker_spooked_on_the_way_to_its_third_waypoint_skips_it) {
  // The third waypoint is 20 m out so that the NPC is still on its way there when it is spooked;
  // the others are within 3 m to get to that point quickly.
  const hv::Vec3 p0{1, 0, 0}, p1{2, 0, 0}, p2{20, 0, 0}, p3{3, 0, 0};
  auto n = make("Skipper", {entry(800, 900, Kind::MultipleDestinations, {p0, p1, p2, p3})});
  ASSERT_TRUE(stepUntil([&] { return n.npc->runnerProgress().destination == 2; }));
  w.step(10);
  n.npc->isSpooked = true;
  w.step(300);
  // The three orders are p0, p1 and p2. Being spooked for 300 frames must not add a fourth.
  EXPECT_EQ(n.agent->orders.size(), 3u);
  n.npc->isSpooked = false;
  ASSERT_TRUE(stepUntil([&] { return n.agent->orders.size() == 4; }));
  // The waypoint broken off, index 2, is not ordered again: the route goes on with index 3.
  EXPECT_EQ(hv::Vec3::distance(n.agent->orders[3].to, p3), 0);
}

TEST_F(RunnerWorld, route_pauses_are_counted_in_real_time) {
  // Both waypoints are where the NPC stands, so only the pauses separate the orders: 1 s before
  // looking for arrival and 2 s there, whatever the time scale.
  for (float scale : {1.0f, 0.25f, 0.0f}) {
    SCOPED_TRACE(scale);
    // Each time scale gets a world of its own, so no orders, clock or NPC carry over from the
    // previous pass.
    hvtest::TestWorld local{"schedule-real"};
    auto* clk = local.make("Clock")->addComponent<InGameTime>();
    clk->worldTime = 800;
    auto def = std::make_shared<NPCScript>();
    def->npcName = "Stroller";
    def->schedules = {entry(800, 900, Kind::MultipleDestinations, {{0, 0, 0}, {0, 0, 0.1f}})};
    auto* obj = local.make(def->npcName);
    auto* agent = obj->addComponent<RecordingAgent>();
    auto* npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->gameTime = clk->self<InGameTime>();
    local.engine.time().timeScale = scale;
    // Three orders enclose two pauses. At about 180 frames each they fit well within the limit of
    // 600, even at time scale 0, where a wait counted in scaled time would not end.
    for (int i = 0; i < 60 * 10 && agent->orders.size() < 3; ++i) local.step();
    ASSERT_GE(agent->orders.size(), 3u);
    for (int k = 1; k < 3; ++k) {
      // 1 s plus 2 s is 180 frames at 60 a second. The upper bound of 185 leaves five frames for
      // passing from one step of the route to the next.
      auto gap = static_cast<int>(agent->orders[k].frame - agent->orders[k - 1].frame);
      EXPECT_GE(gap, 180);
      EXPECT_LE(gap, 185);
    }
  }
}

TEST_F(RunnerWorld, classmates_meet_at_their_place_and_talk_facing_each_other) {
  const hv::Vec3 place{2, 0, 2};
  // Each entry names the other NPC as its partner, and the two places lie half a metre apart so
  // that they do not stand on the same spot.
  Schedule meetA = entry(800, 900, Kind::ClassmateInteraction, {place});
  meetA.npcName = "Mate B";
  Schedule meetB = entry(800, 900, Kind::ClassmateInteraction, {place + hv::Vec3{0.5f, 0, 0}});
  meetB.npcName = "Mate A";
  auto a = make("Mate A", {meetA}, {-3, 0, 0});
  auto b = make("Mate B", {meetB}, {6, 0, 0});
  // Both flags have to hold in the same frame. One pupil talking while the other is still walking
  // does not count as a meeting.
  ASSERT_TRUE(stepUntil([&] { return a.anim->getBool("IsTalkingToNPC") && b.anim->getBool("IsTalkingToNPC"); }));
  EXPECT_TRUE(a.npc->isAtThePlace);
  EXPECT_EQ(a.npc->turnToTarget.get(), &b.npc->gameObject());
  EXPECT_EQ(b.npc->turnToTarget.get(), &a.npc->gameObject());
  EXPECT_EQ(a.anim->state, "Talking1");
  // The player takes one of them aside: the other waits for it.
  a.npc->isTalkingWithPlayer = true;
  w.step(3);
  // Being taken aside withdraws the pupil's mark of presence, and its partner then changes from
  // talking to waiting. Releasing it must bring both back to talking without a new entry.
  EXPECT_FALSE(a.npc->isAtThePlace);
  ASSERT_TRUE(stepUntil([&] { return b.anim->state == "WaitingSomeone"; }, 30));
  a.npc->isTalkingWithPlayer = false;
  ASSERT_TRUE(stepUntil([&] { return a.anim->getBool("IsTalkingToNPC") && b.anim->getBool("IsTalkingToNPC"); }, 120));
}

TEST_F(RunnerWorld, a_follower_keeps_its_student_as_target_until_the_student_is_gone) {
  auto leader = make("Leader", {entry(800, 900, Kind::StayAtOneLocation, {kPlaceA})});
  Schedule follow = entry(800, 900, Kind::FollowStudent);
  follow.npcName = "Leader";
  auto f = make("Shadow", {follow}, {-2, 0, 0});
  w.step(5);
  EXPECT_EQ(f.npc->followTarget.get(), &leader.npc->gameObject());
  // A shock suspends the follow: the target is dropped while it lasts and found again by name
  // afterwards, within the same entry.
  f.npc->isShocked = true;
  w.step(3);
  EXPECT_EQ(f.npc->followTarget.get(), nullptr);
  f.npc->isShocked = false;
  w.step(3);
  EXPECT_EQ(f.npc->followTarget.get(), &leader.npc->gameObject());
  w.engine.destroy(&leader.npc->gameObject());
  w.step(3);
  EXPECT_EQ(f.npc->followTarget.get(), nullptr);
  // Losing the student does not finish the entry. The follower stays in it until the window
  // closes.
  EXPECT_TRUE(f.npc->runnerProgress().inActivity);
}

TEST_F(RunnerWorld, a_follow_that_ended_does_not_keep_the_npc_taken_over_in_a_scene_without_a_player) {
  auto leader = make("Far Leader", {entry(800, 900, Kind::StayAtOneLocation, {{0, 0, 25}})});
  Schedule follow = entry(800, 830, Kind::FollowStudent);
  follow.npcName = "Far Leader";
  Schedule sit = entry(830, 900, Kind::SitAtPublicSeat);
  sit.benchID = 0;
  auto f = make("Trailing", {follow, sit}, {0, 0, -5});
  // With no player in the scene, the end of the follow has to release the NPC by itself.
  f.npc->player.reset();
  w.step(60);
  ASSERT_TRUE(f.npc->isRunningToATarget);  // running after a student more than a metre ahead
  at(830);
  ASSERT_TRUE(stepUntil([&] { return f.npc->isSitting; }));
  // Sitting alone would not prove the release, so the interruption query is asked as well: nothing
  // of the earlier run may still count as a takeover.
  EXPECT_FALSE(f.npc->IsNPCInterruptedAnyWayPossible());
}

TEST_F(RunnerWorld, following_a_dead_student_runs_the_alternative_entry_in_its_window) {
  hub->deadStudents = {"Gone Leader"};
  Schedule follow = entry(800, 900, Kind::FollowStudent);
  follow.npcName = "Gone Leader";
  auto f = make("Orphan", {follow});
  // The alternative's own window is 0 to 0. It borrows the window of the entry it replaces, which
  // is why the progress reads 800 and 900 below.
  f.def->alternativeSchedule = entry(0, 0, Kind::StayAtOneLocation, {kPlaceC});
  ASSERT_TRUE(stepUntil([&] { return f.agent->everHeadedFor(kPlaceC); }, 10));
  EXPECT_TRUE(f.npc->runnerProgress().alternative);
  EXPECT_EQ(f.npc->runnerProgress().start, 800);
  EXPECT_EQ(f.npc->runnerProgress().end, 900);
}

TEST_F(RunnerWorld, optional_stalking_is_replaced_unless_suspicious_or_under_police_caution) {
  // Either reason alone is enough to keep the stalking entry; only when both are absent does the
  // alternative run.
  struct Case { bool suspicious; bool caution; bool alternative; };
  for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
    SCOPED_TRACE(::testing::Message() << c.suspicious << c.caution);
    struct Caution : Evidence {
      bool present;
      explicit Caution(bool p) : present(p) {}
      bool cautionPresent() override { return present; }
    };
    // The evidence service is swapped before the NPC of this case takes its first step, because
    // the choice between stalking and the alternative is made as the entry starts.
    GameServices::of(w.engine).evidence = std::make_shared<Caution>(c.caution);
    auto n = make("Watcher", {entry(800, 900, Kind::StalkPlayerOptionally)});
    n.def->alternativeSchedule = entry(0, 0, Kind::StayAtOneLocation, {kPlaceB});
    n.npc->isSuspiciousOfPlayer = c.suspicious;
    w.step(5);
    EXPECT_EQ(n.npc->runnerProgress().alternative, c.alternative);
    EXPECT_EQ(n.npc->isStalking, !c.alternative);
    EXPECT_EQ(n.agent->everHeadedFor(player->transform().position()), !c.alternative) << "a stalker far off heads for the player";
    // The watcher is removed, and a frame stepped, before the next case makes another one of the
    // same name.
    w.engine.destroy(&n.npc->gameObject());
    w.step();
  }
}

TEST_F(RunnerWorld, a_stalk_ends_with_its_window_and_the_stalker_no_longer_steers_in_the_next_entry) {
  auto n = make("Watcher", {entry(800, 830, Kind::StalkPlayer), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  ASSERT_TRUE(stepUntil([&] { return n.npc->isStalking; }, 10));
  EXPECT_TRUE(n.agent->everHeadedFor(player->transform().position()));
  at(830);
  ASSERT_TRUE(stepUntil([&] { return n.agent->everHeadedFor(kPlaceB); }, 10));
  EXPECT_FALSE(n.npc->isStalking);
  EXPECT_FALSE(n.npc->doesSeeTarget);
  // The player stands still, so orders of the old stalk carry exactly the position compared below.
  // Those given up to here are legitimate and are left out.
  const std::size_t orders = n.agent->orders.size();
  // Seven seconds give a look that was still pending when the stalk ended time to show itself as a
  // new order.
  w.step(60 * 7);
  for (std::size_t i = orders; i < n.agent->orders.size(); ++i)
    EXPECT_GT(hv::Vec3::distance(n.agent->orders[i].to, player->transform().position()), 1e-3f) << "no look of the old stalk";
}

TEST_F(RunnerWorld, going_home_marks_the_npc_and_heads_for_the_exit) {
  auto n = make("Homebound", {entry(1500, 1600, Kind::GoHome)});
  at(1500);
  w.step(5);
  EXPECT_TRUE(n.npc->isGoingHome);
  ASSERT_TRUE(stepUntil([&] { return dist(n.npc, exit->transform().position()) < Interactable::kExitArrival; }));
}

// ---- seats -------------------------------------------------------------------------------------

// Two NPCs sent to a seat with one place: the first to set off takes it, the other waits beside
// the seat and never sits on it, not even while the first stands up for a scare; it sits once
// the first one's entry is over and the place is free.
TEST_F(RunnerWorld, two_npcs_sent_to_one_seat_never_sit_on_it_together) {
  // Both entries open at 800, but the first NPC's closes at 830, which frees the seat while the
  // second still has until 900 to use it.
  Schedule sit = entry(800, 900, Kind::SitAtPublicSeat);
  sit.benchID = 0;
  Schedule shortSit = sit;
  shortSit.endOfEvent = 830;
  auto first = make("First", {shortSit, entry(830, 900, Kind::StayAtOneLocation, {kPlaceA})}, {-1, 0, -4});
  auto second = make("Second", {sit}, {3, 0, -4});
  PlaceToSit* place = seats[0]->getComponent<PlaceToSit>();
  // A seated NPC's origin lies below the seat's sitting point by kDeskSeatDrop, so the expected
  // position is lowered by the same amount.
  const hv::Vec3 onSeat = place->SitPosition() - hv::Vec3{0, Interactable::kDeskSeatDrop, 0};
  // The flag and the position are both required, to the millimetre, so an NPC waiting beside the
  // seat does not pass for a seated one.
  auto seated = [&](const Npc& n) { return n.npc->isSitting && dist(n.npc, onSeat) < 1e-3f; };
  // The fatal assertions return from this lambda only; the test itself carries on after a failure
  // in it. Each frame is checked, so an overlap of a single frame is caught.
  auto neverTogether = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      w.step();
      ASSERT_FALSE(seated(first) && seated(second)) << "frame " << i;
      ASSERT_FALSE(seated(second));
      ASSERT_NE(place->Sitter(), second.npc);
    }
  };
  ASSERT_TRUE(stepUntil([&] { return seated(first); }));
  EXPECT_EQ(place->Sitter(), first.npc);
  EXPECT_EQ(first.npc->targetSitPlace.get(), seats[0].get());
  neverTogether(600);
  // The second NPC has come within arrival distance, so it is held back by the occupied place and
  // not by an unfinished walk. It has no seat target while it waits.
  EXPECT_LT(dist(second.npc, seats[0]->transform().position()), Interactable::kSeatArrival);
  EXPECT_FALSE(second.npc->targetSitPlace.live());

  // Scared off the seat, the first one keeps its place and comes back to it.
  first.npc->isSpooked = true;
  // For these two seconds the seat is physically empty but still registered to the first NPC, and
  // that claim is what must keep the second one off.
  neverTogether(120);
  EXPECT_FALSE(first.npc->isSitting);
  EXPECT_EQ(place->Sitter(), first.npc);
  first.npc->isSpooked = false;
  ASSERT_TRUE(stepUntil([&] { return seated(first); }));

  at(830);
  ASSERT_TRUE(stepUntil([&] { return seated(second); }));
  EXPECT_EQ(place->Sitter(), second.npc);
  // The first NPC must give up its side of the claim as well, not just be replaced as the sitter.
  EXPECT_FALSE(first.npc->placeTaken.live());
  EXPECT_TRUE(stepUntil([&] { return first.agent->everHeadedFor(kPlaceA); }, 10));
  // A sitter who leaves the world frees the place as well.
  w.engine.destroy(&second.npc->gameObject());
  w.step();
  EXPECT_EQ(place->Sitter(), nullptr);
}

// A bench seats one NPC on each of its places for NPCs, each on the place nearest to where it
// set off from; the place kept for the player is never taken and the NPC left over waits.
TEST_F(RunnerWorld, a_bench_seats_one_npc_per_place_and_never_on_the_players_place) {
  auto* bench = w.make("LongBench");
  bench->transform().setPosition({0, 0.5f, -14});
  std::vector<PlaceToSit*> places;
  // The places lie at x = -0.6, 0 and 0.6 along the bench. Each is a child object with its own
  // PlaceToSit, so one bench can hold several sitters.
  for (int i = 0; i < 3; ++i) {
    auto* p = w.make("Place" + std::to_string(i), &bench->transform());
    p->transform().setLocalPosition({static_cast<float>(i - 1) * 0.6f, 0, 0});
    places.push_back(p->addComponent<PlaceToSit>());
  }
  places[2]->isForNpcs = false;
  seats.push_back(bench->ref());
  Schedule sit = entry(800, 900, Kind::SitAtPublicSeat);
  // SetUp has already filled indexes 0 to 2, so this bench is number 3.
  sit.benchID = 3;
  auto left = make("Left", {sit}, {-4, 0, -12});
  auto right = make("Right", {sit}, {4, 0, -12});
  auto late = make("Late", {sit}, {0, 0, -6});
  ASSERT_TRUE(stepUntil([&] { return left.npc->isSitting && right.npc->isSitting; }));
  EXPECT_EQ(places[0]->Sitter(), left.npc);
  // From x = 4 the nearest place is the one at 0.6, but that is the player's. The right-hand NPC
  // therefore gets the middle one, and nothing is left for the third.
  EXPECT_EQ(places[1]->Sitter(), right.npc);
  EXPECT_EQ(places[2]->Sitter(), nullptr);
  w.step(300);
  EXPECT_FALSE(late.npc->isSitting);
  EXPECT_FALSE(late.npc->placeTaken.live());
  EXPECT_EQ(places[2]->Sitter(), nullptr);
}

// ---- pausing ----------------------------------------------------------------------------------

TEST_F(RunnerWorld, every_kind_pauses_while_taken_over_and_walks_on_once_released) {
  auto* desk = w.make("Desk");
  desk->transform().setPosition({6, 0.5f, 0});
  // takeOver switches an interruption on or off; done tells whether the activity has reached its
  // goal. A case must be not done while held and done after release.
  struct Case {
    const char* name;
    Kind kind;
    std::function<void(Interactable&, bool)> takeOver;
    std::function<bool(Interactable&)> done;
  };
  auto talk = [](Interactable& n, bool on) { n.isTalkingWithPlayer = on; };
  auto spook = [](Interactable& n, bool on) { n.isSpooked = on; };
  auto errand = [](Interactable& n, bool on) { n.isInvolvedInSecondaryAction = on; };
  // The returned function is called after near() has returned, so it keeps copies of the point and
  // the distance.
  auto near = [](hv::Vec3 p, float d) { return [p, d](Interactable& n) { return hv::Vec3::distance(n.transform().position(), p) < d; }; };
  const Case cases[] = {
      {"stay", Kind::StayAtOneLocation, talk, [](Interactable& n) { return n.isSmoking; }},
      {"class", Kind::ClassTime, talk, [](Interactable& n) { return n.isSitting; }},
      {"class, errand", Kind::ClassTime, errand, [](Interactable& n) { return n.isSitting; }},
      {"seat", Kind::SitAtPublicSeat, talk, [](Interactable& n) { return n.isSitting; }},
      {"home", Kind::GoHome, talk, near(exit->transform().position(), 1.8f)},
      {"route", Kind::MultipleDestinations, spook, near(kPlaceA, 1.2f)},
      {"heartbroken", Kind::SitHeartBroken, talk, [](Interactable& n) { return n.isStopped; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One entry carries the data for the different cases: place A for staying and for the route,
    // smoking as the sign that staying was reached, and bench 2 for the seat.
    Schedule s = entry(800, 900, c.kind, {kPlaceA});
    s.isSmoking = true;
    s.benchID = 2;
    auto n = make(c.name, {s}, {0, 0, 0});
    if (c.kind == Kind::ClassTime) n.npc->GetDesk(nullptr, desk);
    // Three frames are enough for the first order but not for an arrival, so the takeover comes in
    // mid-walk.
    w.step(3);
    ASSERT_FALSE(n.agent->orders.empty());
    // Taken over: whoever took it stops the agent; the runner sets nothing until released.
    c.takeOver(*n.npc, true);
    // Sending the agent to where it stands halts it. The qualified call goes past the recording,
    // so the count taken next contains only orders of the runner.
    n.agent->StraightLineAgent::setDestination(n.npc->transform().position());
    std::size_t orders = n.agent->orders.size();
    w.step(600);
    EXPECT_EQ(n.agent->orders.size(), orders);
    EXPECT_FALSE(c.done(*n.npc));
    EXPECT_EQ(n.npc->runnerProgress().entry, 0);
    c.takeOver(*n.npc, false);
    EXPECT_TRUE(stepUntil([&] { return c.done(*n.npc); }));
    // Removing the NPC gives the desk, the bench and the exit back to the next case.
    w.engine.destroy(&n.npc->gameObject());
    w.step();
  }
}

TEST_F(RunnerWorld, a_pupil_spoken_to_in_class_stays_seated_and_resumes_its_class_pose) {
  auto* desk = w.make("Desk");
  desk->transform().setPosition({2, 0.5f, 0});
  auto n = make("Listener", {entry(800, 900, Kind::ClassTime)});
  n.npc->GetDesk(nullptr, desk);
  ASSERT_TRUE(stepUntil([&] { return n.npc->isSitting && n.agent->isStopped(); }));
  std::size_t orders = n.agent->orders.size();
  n.npc->isTalkingWithPlayer = true;
  // Stands in for the pose of a conversation. If the runner did not set its class pose again, this
  // state would remain.
  n.anim->state = "Talking";
  w.step(120);
  EXPECT_TRUE(n.npc->isSitting);
  n.npc->isTalkingWithPlayer = false;
  w.step(5);
  EXPECT_TRUE(n.npc->isSitting);
  // An unchanged count shows that the pupil picked up its pose where it sat and was not walked to
  // the desk again.
  EXPECT_EQ(n.agent->orders.size(), orders);
  // rfind with position 0 can match only at the start, so 0 means the state begins with "Class_",
  // whichever class pose was picked.
  EXPECT_EQ(n.anim->state.rfind("Class_", 0), 0u) << n.anim->state;
}

TEST_F(RunnerWorld, a_homebound_npc_in_conversation_stops_until_it_ends) {
  auto n = make("Chatty", {entry(1500, 1600, Kind::GoHome)});
  at(1500);
  w.step(30);
  n.npc->isTalkingWithPlayer = true;
  // Clears the path by hand, as the runner only has to refrain from giving a new one. Any movement
  // in the next 300 frames would mean it steered during the talk.
  n.agent->resetPath();
  hv::Vec3 where = n.npc->transform().position();
  w.step(300);
  EXPECT_LT(hv::Vec3::distance(where, n.npc->transform().position()), 1e-4f);
  n.npc->isTalkingWithPlayer = false;
  ASSERT_TRUE(stepUntil([&] { return dist(n.npc, exit->transform().position()) < Interactable::kExitArrival; }));
}

TEST_F(RunnerWorld, a_reporting_npc_is_reset_only_after_its_report) {
  auto n = make("Reporter", {entry(800, 830, Kind::StayAtOneLocation, {kPlaceA}), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  w.step(5);
  n.npc->isRunningToTeacherToReportCrime = true;
  // The turn target serves as a marker: the tracker's reset clears it, so as long as it is still
  // the player, no reset has taken place.
  n.npc->turnToTarget = player->ref();
  at(830);
  w.step(60);
  EXPECT_EQ(n.npc->turnToTarget.get(), player);
  EXPECT_FALSE(n.agent->everHeadedFor(kPlaceB));
  n.npc->isRunningToTeacherToReportCrime = false;
  ASSERT_TRUE(stepUntil([&] { return n.agent->everHeadedFor(kPlaceB); }, 10));
  // The cleared target shows that the postponed reset did run once the report was over, and was
  // not merely skipped.
  EXPECT_EQ(n.npc->turnToTarget.get(), nullptr);
}

TEST_F(RunnerWorld, a_spooked_runaway_leaves_its_schedule_for_good) {
  auto n = make("Runaway", {entry(800, 830, Kind::StayAtOneLocation, {kPlaceA}), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  w.step(5);
  n.npc->fleeingSchoolSpooked = true;
  at(830);
  w.step(60);
  // At 830 the second window is open, yet the schedule counts as finished, so the runner gave up
  // the remaining entries and is not just paused.
  EXPECT_TRUE(n.npc->runnerProgress().finished);
  EXPECT_FALSE(n.agent->everHeadedFor(kPlaceB));
}

// ---- faults -----------------------------------------------------------------------------------

TEST_F(RunnerWorld, the_all_zero_alternative_entry_waits_out_its_window_instead_of_spinning) {
  // An untouched alternative entry is a route with no waypoints; walking it used to loop
  // forever within one frame.
  auto n = make("Idle Watcher", {entry(800, 830, Kind::StalkPlayerOptionally), entry(830, 900, Kind::StayAtOneLocation, {kPlaceB})});
  // Pins down the precondition: if the default entry ever gained a waypoint, this test would no
  // longer exercise an empty route.
  ASSERT_EQ(n.def->alternativeSchedule.destinations.size(), 0u);
  w.step(120);
  EXPECT_TRUE(n.npc->runnerProgress().alternative);
  EXPECT_TRUE(n.npc->runnerProgress().inActivity);
  EXPECT_TRUE(n.agent->orders.empty());
  at(830);
  // The empty alternative keeps the replaced entry's window of 800 to 830, so the following entry
  // starts on time.
  ASSERT_TRUE(stepUntil([&] { return n.agent->everHeadedFor(kPlaceB); }, 10));
  EXPECT_EQ(n.npc->runnerProgress().entry, 1);
}

TEST_F(RunnerWorld, no_loop_of_the_runner_comes_round_twice_in_one_frame) {
  // Entries whose data leaves nothing to do, and a takeover that never clears: each must wait
  // a frame per pass, never order the agent or the animator more than once a frame.
  struct Case {
    const char* name;
    Schedule s;
    std::function<void(Interactable&)> setUp;
  };
  Schedule emptyRoute = entry(800, 900, Kind::MultipleDestinations);
  Schedule emptyPlace = entry(800, 900, Kind::StayAtOneLocation);
  Schedule noDesk = entry(800, 900, Kind::ClassTime);
  Schedule badSeat = entry(800, 900, Kind::SitAtPublicSeat);
  // Far beyond the three benches, so the index has to be rejected, not used.
  badSeat.benchID = 99;
  Schedule noMate = entry(800, 900, Kind::ClassmateInteraction, {{0, 0, 0}});
  noMate.npcName = "Nobody";
  Schedule stalkAlone = entry(800, 900, Kind::StalkCharacter, {{0, 0, 0}});
  stalkAlone.npcName = "Nobody";
  const Case cases[] = {
      {"empty route", emptyRoute, [](Interactable&) {}},
      {"empty route, spooked", emptyRoute, [](Interactable& n) { n.isSpooked = true; }},
      {"no place", emptyPlace, [](Interactable&) {}},
      {"no desk", noDesk, [](Interactable&) {}},
      {"seat out of range", badSeat, [](Interactable&) {}},
      {"no classmate", noMate, [](Interactable&) {}},
      {"no classmate, distracted", noMate, [](Interactable& n) { n.isDistracted = true; }},
      {"stalking nobody", stalkAlone, [](Interactable&) {}},
      {"no exit", entry(800, 900, Kind::GoHome), [](Interactable& n) { n.goHomeNpcGO.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto n = make(c.name, {c.s});
    c.setUp(*n.npc);
    w.step(600);
    EXPECT_TRUE(n.npc->runnerProgress().inActivity);
    // After 600 steps, the count less 599 is the first of them: if the counter stands at 1600,
    // frames 1001 to 1600 are examined, which is exactly 600.
    std::uint64_t first = w.engine.time().frameCount - 599;
    for (std::uint64_t f = first; f <= w.engine.time().frameCount; ++f) EXPECT_LE(n.agent->ordersInFrame(f), 1);
    // The tracker's reset and the runner's first pose may share the first frame.
    EXPECT_LE(n.anim->mostFadesInOneFrame(first + 5), 1);
    at(900);
    EXPECT_TRUE(stepUntil([&] { return n.npc->runnerProgress().finished; }, 10));
    // The clock goes back only after this NPC has finished, so that the next one is made inside
    // its window.
    at(800);
    w.engine.destroy(&n.npc->gameObject());
    w.step();
  }
}

}  // namespace
