/*
 * Checks an NPC frame by frame: the tests place objects and set flags by hand, step a small engine
 * world, then read back what the NPC told its agent and animator. Input travels from the schedule
 * entry, the flags and the distances through the NPC's frame update into the agent's destination,
 * speed and stop state. Wake-up work happens in the first step, so expectations about the agent,
 * the animator or the schedule runner need at least one step before them. The last test runs the
 * straight-line agent alone, without an NPC.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "npc/Interactable.h"
#include "npc/NpcNavigation.h"
#include "npc/ParameterAnimator.h"
#include "npc/StraightLineAgent.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "support/TestWorld.h"

namespace {

using Kind = Schedule::TypeOfEvent;

// An agent that only records what it is told, so each frame rule can be read off directly.
class FakeAgent : public hv::Component, public NpcNavigation {
 public:
  // These keep their value until someone writes them. The fake never moves its object, so a
  // velocity does not change the NPC's position and the tests place it themselves.
  bool on = true, stopped = false, path = false;
  hv::Vec3 dest{}, vel{};
  float spd = 0;
  int destinationsSet = 0;
  bool agentEnabled() const override { return on; }
  void setAgentEnabled(bool v) override { on = v; }
  // Counts calls even when the target is unchanged, which lets a test prove that no order was
  // given over a stretch of frames.
  void setDestination(const hv::Vec3& t) override { dest = t; path = true; destinationsSet++; }
  hv::Vec3 destination() const override { return dest; }
  bool hasPath() const override { return path; }
  void resetPath() override { path = false; }
  bool isStopped() const override { return stopped; }
  void setStopped(bool s) override { stopped = s; }
  hv::Vec3 velocity() const override { return vel; }
  void setVelocity(const hv::Vec3& v) override { vel = v; }
  float speed() const override { return spd; }
  void setSpeed(float s) override { spd = s; }
};

// One NPC with a fake agent, a model and a player. The components are attached in SetUp but no
// frame has run yet, so a test can still change the definition or the flags before the NPC wakes.
struct NpcWorld : ::testing::Test {
  hvtest::TestWorld w{"npc"};
  std::shared_ptr<NPCScript> def = std::make_shared<NPCScript>();
  hv::GameObject* obj = nullptr;
  Interactable* npc = nullptr;
  FakeAgent* agent = nullptr;
  ParameterAnimator* anim = nullptr;
  hv::GameObject* player = nullptr;

  void SetUp() override {
    def->npcID = 21;
    def->npcName = "Tamsin Leor";
    Schedule cls;
    cls.startOfEvent = 830;
    cls.endOfEvent = 925;
    cls.typeOfEvent = Kind::ClassTime;
    Schedule follow;
    follow.startOfEvent = 1035;
    follow.endOfEvent = 1100;
    follow.typeOfEvent = Kind::FollowStudent;
    // Entry 0 is class time and entry 1 is following a student. Tests point activePath straight
    // into this vector, so it must not grow or be reassigned once they have done so.
    def->schedules = {cls, follow};
    player = w.make("Player");
    obj = w.make(def->npcName);
    agent = obj->addComponent<FakeAgent>();
    auto* model = w.make("Model", &obj->transform());
    // Starts inactive so that the creation test can see the NPC switch it on.
    model->setActive(false);
    anim = model->addComponent<ParameterAnimator>();
    npc = obj->addComponent<Interactable>();
    npc->npc = def;
    npc->animatedModel = model->ref();
    npc->player = player->ref();
  }
  // Steps until the frame about to run has a number divisible by `n`.
  void stepToFrameMultipleOf(int n) {
    while ((w.engine.time().frameCount + 1) % n != 0) w.step();
    // The loop ends one frame short, at 4 for n = 5, and this step runs frame 5. Starting from 5
    // it goes on to 10, so at least one frame runs in every case.
    w.step();
  }
};

TEST_F(NpcWorld, creation_wakes_the_model_and_passes_the_id_to_the_animator) {
  w.step();
  EXPECT_EQ(npc->thisAI, agent);
  EXPECT_EQ(npc->anim, anim);
  EXPECT_TRUE(npc->animatedModel->activeSelf());
  EXPECT_EQ(anim->getInteger("NPCID"), 21);
  EXPECT_FALSE(npc->disableVision);
  EXPECT_TRUE(npc->scheduleRunnerStarted());
}

// This model carries only the engine's animator, so the NPC has to reach it through an adapter.
// The cast goes from the animator interface to the component behind it, whose object must be the
// one holding that animator.
TEST_F(NpcWorld, a_model_with_the_engines_animator_is_driven_through_it) {
  auto* bare = w.make("Bare");
  bare->addComponent<FakeAgent>();
  auto* model = w.make("Model", &bare->transform());
  auto* animator = model->addComponent<hv::Animator>();
  auto* other = bare->addComponent<Interactable>();
  other->npc = def;
  other->animatedModel = model->ref();
  w.step();
  ASSERT_NE(other->anim, nullptr);
  EXPECT_EQ(dynamic_cast<hv::Component*>(other->anim)->gameObject().getComponent<hv::Animator>(), animator);
}

// The id changes after SetUp but before the first step, which works because the NPC reads its
// definition when that step wakes it.
TEST_F(NpcWorld, npc_36_is_blind_from_its_first_frame) {
  def->npcID = FixedNPCId::Blind;
  w.step();
  EXPECT_TRUE(npc->disableVision);
}

// Thirty frames span six of the five-frame refresh points, so a schedule that did run would have
// had ample chance to set a destination.
TEST_F(NpcWorld, npc_spawned_without_pathfinding_runs_no_schedule) {
  npc->disablePathfinding = true;
  obj->transform().setPosition({3, 0, 3});
  w.step(30);
  EXPECT_FALSE(npc->scheduleRunnerStarted());
  EXPECT_EQ(agent->destinationsSet, 0);
  EXPECT_EQ(obj->transform().position().x, 3);
}

TEST_F(NpcWorld, npc_without_an_agent_gets_the_engines_agent) {
  auto* bare = w.make("Bare");
  auto* other = bare->addComponent<Interactable>();
  other->npc = def;
  w.step();
  ASSERT_NE(other->thisAI, nullptr);
  EXPECT_NE(bare->getComponent<hv::NavMeshAgent>(), nullptr);
}

// The NPC stands at the origin, so the player's z is the distance. 0.3 m stops it, 1.0 and 1.99 m
// walk at 1.5, and 3.0 m runs at 4.0. The order matters: the stopped case comes first, so the next
// one also proves that the stop is lifted.
TEST_F(NpcWorld, following_npc_stops_close_walks_near_and_runs_far) {
  struct Case { float distance; bool running; bool stopped; float speed; };
  const Case cases[] = {{0.3f, false, true, 1.5f}, {1.0f, false, false, 1.5f}, {1.99f, false, false, 1.5f}, {3.0f, true, false, 4.0f}};
  npc->isFollowingPlayer = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    player->transform().setPosition({0, 0, c.distance});
    // Given afresh for each case, since a velocity already at zero could not show the reset.
    agent->vel = {1, 0, 0};
    w.step();
    EXPECT_EQ(npc->isRunningToATarget, c.running);
    EXPECT_EQ(agent->stopped, c.stopped);
    EXPECT_EQ(npc->isStopped, c.stopped);
    EXPECT_FLOAT_EQ(agent->spd, c.speed);
    EXPECT_EQ(npc->isRunning, c.running);
    // Within 2 m the agent's velocity is reset on every frame.
    if (c.distance <= 2) {
      EXPECT_EQ(agent->vel.sqrLength(), 0.0f);
    }
  }
}

// The jump from 0.2 m to 10 m skips the walking range, so the running case has to lift the stop by
// itself.
TEST_F(NpcWorld, a_follower_stopped_beside_the_player_runs_again_when_the_player_jumps_away) {
  npc->isFollowingPlayer = true;
  player->transform().setPosition({0, 0, 0.2f});
  w.step();
  ASSERT_TRUE(agent->stopped);
  player->transform().setPosition({0, 0, 10});
  w.step();
  EXPECT_FALSE(agent->stopped);
  EXPECT_TRUE(npc->isRunningToATarget);
}

TEST_F(NpcWorld, follower_destination_is_refreshed_every_fifth_frame) {
  npc->isFollowingPlayer = true;
  player->transform().setPosition({0, 0, 6});
  w.step();
  stepToFrameMultipleOf(5);
  EXPECT_EQ(agent->dest.z, 6);
  // The player moves just after a refresh. The next four frames must keep the old z of 6, and the
  // fifth, again a multiple of 5, picks up 8.
  player->transform().setPosition({0, 0, 8});
  for (int i = 0; i < 4; ++i) {
    w.step();
    EXPECT_EQ(agent->dest.z, 6) << "frame " << w.engine.time().frameCount;
  }
  w.step();
  EXPECT_EQ(w.engine.time().frameCount % 5, 0u);
  EXPECT_EQ(agent->dest.z, 8);
}

TEST_F(NpcWorld, an_npc_not_following_the_player_is_not_running_to_a_target) {
  npc->isRunningToATarget = true;
  w.step();
  EXPECT_FALSE(npc->isRunningToATarget);
  // At 10 m plain following would run; the perform-action flag alone holds the running state off.
  npc->isFollowingPlayer = true;
  npc->isFollowingPlayerToPerformAction = true;
  player->transform().setPosition({0, 0, 10});
  w.step();
  EXPECT_FALSE(npc->isRunningToATarget);
}

// The target at (10, 0, 10) is unrotated and faces along z, so its left is x = 9, its right x = 11
// and behind it z = 9.
TEST_F(NpcWorld, follow_student_keeps_a_metre_to_its_side_and_runs_while_farther) {
  struct Case { Schedule::FollowSide side; hv::Vec3 expected; };
  const Case cases[] = {{Schedule::FollowSide::FromLeft, {9, 0, 10}},
                        {Schedule::FollowSide::FromRight, {11, 0, 10}},
                        {Schedule::FollowSide::FromBehind, {10, 0, 9}}};
  auto* target = w.make("Wenna Ostrav");
  target->transform().setPosition({10, 0, 10});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.side));
    def->schedules[1].followFromSide = c.side;
    npc->activePath = &def->schedules[1];
    npc->followTarget = target->ref();
    // Undoes the position left by the previous case, so that each one starts far enough away to
    // run.
    obj->transform().setPosition({0, 0, 0});
    stepToFrameMultipleOf(5);
    EXPECT_NEAR(agent->dest.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(agent->dest.z, c.expected.z, 1e-4f);
    EXPECT_TRUE(npc->isRunningToATarget);
    EXPECT_FLOAT_EQ(agent->spd, 4.0f);
    // Half a metre from the target and at most 1.5 m from any of the three side points, which is
    // near enough to end the run in every case.
    obj->transform().setPosition({10.5f, 0, 10});
    w.step();
    EXPECT_FALSE(npc->isRunningToATarget);
  }
  // A follower talking with the player stays put.
  npc->isTalkingWithPlayer = true;
  // The ten frames that follow contain two refresh points, so an unchanged count means that
  // talking suppresses the refresh itself.
  int before = agent->destinationsSet;
  w.step(10);
  EXPECT_EQ(agent->destinationsSet, before);
}

// The target is about 5.7 m away, a distance at which a follower of the player would run. With a
// class-time entry the NPC still walks, gets no side offset, and loses a running flag set
// beforehand.
TEST_F(NpcWorld, other_entries_follow_the_target_itself_at_walking_pace) {
  auto* target = w.make("Target");
  target->transform().setPosition({4, 0, 4});
  npc->activePath = &def->schedules[0];
  npc->followTarget = target->ref();
  npc->isRunningToATarget = true;
  stepToFrameMultipleOf(5);
  EXPECT_EQ(agent->dest.x, 4);
  EXPECT_FALSE(npc->isRunningToATarget);
  EXPECT_FLOAT_EQ(agent->spd, 1.5f);
}

TEST_F(NpcWorld, a_destroyed_target_is_let_go_without_a_fault) {
  auto* target = w.make("Target");
  target->transform().setPosition({4, 0, 4});
  npc->activePath = &def->schedules[1];
  npc->followTarget = target->ref();
  npc->turnToTarget = target->ref();
  stepToFrameMultipleOf(5);
  int before = agent->destinationsSet;
  w.engine.destroy(target);
  // Twelve frames include at least two refresh points, at which a dead target must produce no new
  // destination.
  w.step(12);
  EXPECT_FALSE(npc->followTarget.alive());
  EXPECT_FALSE(npc->turnToTarget.alive());
  EXPECT_EQ(agent->destinationsSet, before);
}

// Three consecutive frames hold at most one multiple of 5, so matching the teacher's x in each of
// them rules out the five-frame refresh.
TEST_F(NpcWorld, reporting_npc_heads_for_its_teacher_every_frame) {
  auto* teacher = w.make("Balstrom Olvenka");
  npc->targetTeacher = teacher->ref();
  npc->followTarget = teacher->ref();
  for (int i = 0; i < 3; ++i) {
    teacher->transform().setPosition({static_cast<float>(i), 0, 5});
    w.step();
    EXPECT_EQ(agent->dest.x, static_cast<float>(i));
  }
}

// Adds a desk and puts the NPC in class time. The desk is tilted by 8 degrees and raised to 0.5,
// so a snap that copied its whole pose would be caught.
struct DeskFixture : NpcWorld {
  hv::GameObject* desk = nullptr;
  void SetUp() override {
    NpcWorld::SetUp();
    desk = w.make("Desk3");
    desk->transform().setPosition({5, 0.5f, 5});
    // A desk standing slightly askew on the floor.
    desk->transform().setRotation(hv::Quat::euler(8, 90, 0));
    npc->GetDesk(nullptr, desk);
    npc->activePath = &def->schedules[0];
  }
};

TEST_F(DeskFixture, seated_student_snaps_to_its_desk_with_the_desks_heading_only) {
  // About 0.95 m from the desk, just inside the snapping range; the next test shows 1.2 m to be
  // outside it.
  obj->transform().setPosition({5.9f, 0.5f, 5.3f});
  npc->hasSeenACorpse = true;
  w.step();
  EXPECT_TRUE(npc->isSitting);
  EXPECT_FALSE(npc->hasSeenACorpse);
  hv::Vec3 p = obj->transform().position();
  EXPECT_NEAR(p.x, 5, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
  EXPECT_NEAR(p.z, 5, 1e-4f);
  hv::Vec3 up = obj->transform().up();
  // With the 8 degree tilt copied this would be about 0.990, well outside the tolerance. The
  // heading of 90 degrees is kept and gives a forward x of 1.
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);
  hv::Vec3 f = obj->transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-3f);
  EXPECT_FALSE(anim->getBool("Move"));
}

// Each failing row differs from the first in one condition only, so it shows that this condition
// alone prevents the snap.
TEST_F(DeskFixture, desk_snap_needs_class_time_closeness_and_calm) {
  struct Case { const char* what; hv::Vec3 at; bool classTime, spooked, distracted, following; bool snaps; };
  const Case cases[] = {{"close in class", {5.5f, 0.5f, 5}, true, false, false, false, true},
                        {"too far", {6.2f, 0.5f, 5}, true, false, false, false, false},
                        {"not class", {5.5f, 0.5f, 5}, false, false, false, false, false},
                        {"spooked", {5.5f, 0.5f, 5}, true, true, false, false, false},
                        {"distracted", {5.5f, 0.5f, 5}, true, false, true, false, false},
                        {"following the player", {5.5f, 0.5f, 5}, true, false, false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sitting outlasts the frame that caused it, so it is cleared or the first row's snap would
    // leak into the others.
    npc->isSitting = false;
    npc->activePath = c.classTime ? &def->schedules[0] : &def->schedules[1];
    npc->isSpooked = c.spooked;
    npc->isDistracted = c.distracted;
    npc->isFollowingPlayer = c.following;
    // Puts the player on the NPC's own spot, so the following row has no distance to cover and
    // only the flag can decide.
    player->transform().setPosition(c.at);
    obj->transform().setPosition(c.at);
    w.step();
    EXPECT_EQ(npc->isSitting, c.snaps);
  }
}

TEST_F(DeskFixture, a_removed_desk_leaves_the_student_standing) {
  w.engine.destroy(desk);
  w.step();
  // Half a metre from where the desk stood, a place that would seat the student if the desk still
  // existed.
  obj->transform().setPosition({5.5f, 0.5f, 5});
  w.step(2);
  EXPECT_FALSE(npc->isSitting);
  EXPECT_FALSE(npc->schoolDesk.alive());
}

TEST_F(NpcWorld, animator_and_speed_follow_the_agent_and_the_flags) {
  struct Case { const char* what; bool sitting, spooked, investigating; float agentSpeed; bool move, run; float speed; };
  const Case cases[] = {{"standing", false, false, false, 0.39f, false, false, 1.5f},
                        {"walking", false, false, false, 0.4f, true, false, 1.5f},
                        {"spooked slow", false, true, false, 2.49f, true, false, 4.0f},
                        {"spooked fast", false, true, false, 2.5f, true, true, 4.0f},
                        {"investigating", false, false, true, 3.0f, true, true, 4.0f},
                        {"seated", true, true, false, 3.0f, false, false, 4.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    npc->isSitting = c.sitting;
    npc->isSpooked = c.spooked;
    npc->isRunningToInvestigate = c.investigating;
    agent->vel = {0, 0, c.agentSpeed};
    // The run flag reads the running state of the frame before, so two frames settle it.
    w.step();
    // Set again because the fake keeps whatever the first frame may have written, and both frames
    // must see the row's speed.
    agent->vel = {0, 0, c.agentSpeed};
    w.step();
    EXPECT_EQ(anim->getBool("Move"), c.move);
    EXPECT_EQ(anim->getBool("Run"), c.run);
    EXPECT_FLOAT_EQ(agent->spd, c.speed);
  }
}

TEST_F(NpcWorld, turning_is_limited_to_ten_radians_a_second_and_stays_level) {
  auto* target = w.make("Target");
  target->transform().setPosition({10, 0, 0});
  npc->turnToTarget = target->ref();
  w.step();
  float turned = hv::Vec3::angle(hv::Vec3::forward(), obj->transform().forward());
  // One frame of 1/60 s at 10 radians a second gives 0.167 radians, or about 9.55 degrees of the
  // 90 needed. At that rate the rest takes nine more frames, so the 30 below are ample.
  EXPECT_NEAR(turned, 10.0f / 60.0f * 57.29578f, 0.05f);
  // A target above the NPC turns it only about the vertical.
  target->transform().setPosition({10, 5, 0});
  w.step(30);
  hv::Vec3 f = obj->transform().forward();
  EXPECT_NEAR(f.x, 1.0f, 1e-3f);
  EXPECT_NEAR(f.y, 0.0f, 1e-4f);
}

TEST_F(NpcWorld, disabled_npc_is_frozen_for_good) {
  auto* target = w.make("Target");
  npc->followTarget = target->ref();
  npc->isSmoking = true;
  w.step();
  ASSERT_TRUE(npc->scheduleRunnerStarted());
  npc->DisableNPC();
  EXPECT_TRUE(npc->isDisabled);
  EXPECT_TRUE(npc->disableVision);
  EXPECT_FALSE(agent->on);
  // The target object still exists here, so the dead reference shows that disabling let go of it.
  EXPECT_FALSE(npc->followTarget.alive());
  EXPECT_FALSE(npc->isSmoking);
  EXPECT_EQ(anim->currentState(), "FrozenIdle");
  obj->transform().setPosition({7, 0, 7});
  w.step(5);
  // The value dates from when the NPC stood at the origin. It stays 0 after the move to x = 7
  // because the frame update no longer runs.
  EXPECT_EQ(npc->npos.x, 0.0f);
}

TEST_F(NpcWorld, a_destroyed_model_or_agent_is_no_longer_used) {
  w.step();
  ASSERT_EQ(npc->anim, anim);
  w.engine.destroy(&anim->gameObject());
  w.engine.destroy(agent);
  w.step(3);
  EXPECT_EQ(npc->anim, nullptr);
  EXPECT_EQ(npc->thisAI, nullptr);
  // Both calls come after the pointers have become null, so they must work without an animator or
  // an agent.
  npc->ResetNPC();
  npc->DisableNPC();
  EXPECT_TRUE(npc->isDisabled);
}

TEST_F(NpcWorld, a_part_destroyed_on_its_own_long_after_the_start_is_dropped_and_the_other_kept) {
  w.step(10);
  ASSERT_EQ(npc->anim, anim);
  ASSERT_NE(npc->thisAI, nullptr);
  // Only the agent goes, in a frame of its own: the model stays in use.
  w.engine.destroy(agent);
  w.step(2);
  EXPECT_EQ(npc->thisAI, nullptr);
  EXPECT_EQ(npc->anim, anim);
  w.step(10);
  // Then only the animator, its object left standing.
  w.engine.destroy(anim);
  w.step(2);
  EXPECT_EQ(npc->anim, nullptr);
  // Further frames confirm that a lost part is not replaced, unlike at creation, where an NPC
  // without an agent is given one.
  w.step(5);
  EXPECT_EQ(npc->anim, nullptr);
  EXPECT_EQ(npc->thisAI, nullptr);
}

// Flags are set one at a time and cleared again, so each must count on its own. No frame is
// stepped, as the update itself rewrites some of them, such as isRunningToATarget.
TEST_F(NpcWorld, interrupted_by_any_takeover_flag) {
  bool Interactable::*flags[] = {&Interactable::isSpooked, &Interactable::isDistracted, &Interactable::isInvolvedInSecondaryAction,
                                 &Interactable::isFollowingPlayer, &Interactable::isRunningToATarget, &Interactable::isTalkingWithPlayer};
  EXPECT_FALSE(npc->IsNPCInterruptedAnyWayPossible());
  for (auto f : flags) {
    npc->*f = true;
    EXPECT_TRUE(npc->IsNPCInterruptedAnyWayPossible());
    npc->*f = false;
  }
  // Being shocked is deliberately outside the set and must not count as an interruption.
  npc->isShocked = true;
  EXPECT_FALSE(npc->IsNPCInterruptedAnyWayPossible());
}

TEST_F(NpcWorld, relationship_accepts_only_its_three_values) {
  struct Contacts : Phone {
    std::vector<std::pair<std::string, int>> shown;
    void setRelationshipInStudentList(const std::string& n, int r) override { shown.push_back({n, r}); }
  };
  // The recorder has to be in place before the first SetRelationship call, since the phone is told
  // during that call.
  auto contacts = hvtest::record<Contacts>(GameServices::of(w.engine).phone);
  auto& shown = contacts->shown;
  npc->SetRelationship(2);
  EXPECT_EQ(npc->relationship, Interactable::Relationship::Negative);
  npc->SetRelationship(3);
  npc->SetRelationship(-1);
  EXPECT_EQ(npc->relationship, Interactable::Relationship::Negative);
  // A single entry proves that the rejected 3 and -1 never reached the phone, besides leaving the
  // stored value alone.
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{"Tamsin Leor", 2}}));
}

TEST_F(NpcWorld, classmate_lookup_forgets_a_classmate_who_is_not_there) {
  auto* other = w.make("Cassia Wendt");
  auto* classmate = other->addComponent<Interactable>();
  // The shared definition says "Tamsin Leor", so finding this NPC as "Cassia Wendt" shows that the
  // lookup goes by the object's name.
  classmate->npc = def;
  classmate->disablePathfinding = true;
  EXPECT_EQ(npc->FindClassmate("Cassia Wendt"), classmate);
  EXPECT_EQ(npc->classmateInteractionNPC.get(), classmate);
  // A failed lookup also clears the remembered classmate, so an old one cannot be mistaken for the
  // result.
  EXPECT_EQ(npc->FindClassmate("Nobody"), nullptr);
  EXPECT_FALSE(npc->classmateInteractionNPC.alive());
  EXPECT_EQ(npc->FindClassmate("Cassia Wendt"), classmate);
  w.engine.destroy(other);
  w.step();
  EXPECT_FALSE(npc->classmateInteractionNPC.alive());
  EXPECT_EQ(npc->FindClassmate("Cassia Wendt"), nullptr);
}

TEST_F(NpcWorld, small_queries_and_resets) {
  obj->transform().setPosition({0, 0, 0});
  EXPECT_TRUE(npc->IsNPCCloseToTargetPosition({1.2f, 0, 0}));
  EXPECT_FALSE(npc->IsNPCCloseToTargetPosition({1.23f, 0, 0}));
  // No entry is active yet, and a null activePath must simply compare as unequal.
  EXPECT_FALSE(npc->CheckIfActivePathEquals(Kind::ClassTime));
  npc->activePath = &def->schedules[0];
  EXPECT_TRUE(npc->CheckIfActivePathEquals(Kind::ClassTime));
  // An empty list yields no value, while a list of one makes the random choice predictable.
  EXPECT_FALSE(npc->GetRandomString({}));
  EXPECT_EQ(npc->GetRandomString({"Only"}), std::optional<std::string>("Only"));
  // The NPC picks up its agent and animator in this frame; StopMoving and ResetNPC below act
  // through them.
  w.step();
  agent->path = true;
  agent->vel = {1, 0, 0};
  npc->StopMoving();
  EXPECT_FALSE(agent->path);
  EXPECT_EQ(agent->vel.sqrLength(), 0.0f);
  anim->setBool("IsTalkingToNPC", true);
  npc->isAtThePlace = true;
  npc->isSitting = true;
  npc->ResetNPC();
  EXPECT_FALSE(anim->getBool("IsTalkingToNPC"));
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_FALSE(npc->isAtThePlace || npc->isSitting || npc->isStopped);
}

TEST(StraightLineAgent, walks_at_its_speed_and_stops_at_the_destination) {
  hvtest::TestWorld w("straight");
  auto* obj = w.make("Walker");
  auto* agent = obj->addComponent<StraightLineAgent>();
  agent->setSpeed(2);
  agent->setDestination({1, 0, 0});
  // Fifteen frames are 0.25 s, which at speed 2 is 0.5 m, half of the way.
  w.engine.stepFrames(15, 1.0 / 60.0);
  EXPECT_NEAR(obj->transform().position().x, 0.5f, 1e-3f);
  EXPECT_NEAR(agent->velocity().length(), 2.0f, 1e-3f);
  // Another second would cover 2 m with only 0.5 m left, so this checks that the agent does not
  // overshoot and that its velocity drops to zero on arrival.
  w.engine.stepFrames(60, 1.0 / 60.0);
  EXPECT_NEAR(obj->transform().position().x, 1.0f, 1e-4f);
  EXPECT_EQ(agent->velocity().sqrLength(), 0.0f);
}

}  // namespace
