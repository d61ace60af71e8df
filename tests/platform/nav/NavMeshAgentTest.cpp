/*
 * Steps small simulated worlds frame by frame and compares where a navigation agent stands, how
 * fast it moves and what it reports about its path with what its orders should give. Most cases
 * share one walled floor whose mesh is built before the body runs; the rest make their own world,
 * because they need another layout or control over when the mesh is built. The usual order is to
 * make the agent, step once, set a destination, step again and then check. Sixty frames count as
 * one second, so 60 * 30 is half a minute of walking.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/nav/NavMeshAgent.h"
#include "NavFixture.h"

using hv::Vec3;
using navtest::NavWorld;
using navtest::flatDistance;

namespace {

// The 20 m floor with a wall from x = -10 to x = 6 across its middle.
struct WalledFloor : ::testing::Test {
  // googletest makes a new fixture object for each test, so no agent, door or mesh carries over
  // from one to the next.
  NavWorld w{"nav-agent"};
  void SetUp() override {
    // The geometry has to stand before rebuild() collects it. The floor reaches from -10 to 10, so
    // the wall leaves x = 6 to 10 as the one way between the two halves. A failed build is fatal
    // here, and googletest then skips the test body.
    w.floor();
    w.wall(-10, 6);
    ASSERT_TRUE(w.nav().rebuild());
  }
};

}  // namespace

TEST_F(WalledFloor, an_agent_walks_round_the_wall_and_stops_at_its_stopping_distance) {
  auto* a = w.agent("Walker", {-5, 0, -5});
  a->setStoppingDistance(1.0f);
  w.step();
  const Vec3 goal{-5, 0, 5};
  ASSERT_TRUE(a->setDestination(goal));
  bool crossedWall = false;
  float maxX = -100;
  Vec3 last = a->transform().position();
  // Runs a fixed half minute instead of using walk(), so creeping on after arrival would show in
  // the checks below. The way round is about 24 m, some 12 seconds at 2 m/s.
  for (int f = 0; f < 60 * 30; ++f) {
    w.step();
    Vec3 p = a->transform().position();
    // A change of sign in z between two frames means the agent passed the wall's line. The wall
    // ends at x = 6, so a crossing counts as legitimate only when the agent's centre is at least
    // 0.2 m beyond that end.
    if ((last.z < 0) != (p.z < 0) && p.x < 6.2f) crossedWall = true;
    maxX = std::max(maxX, p.x);
    last = p;
  }
  EXPECT_FALSE(crossedWall);
  EXPECT_GT(maxX, 6.0f);
  const float d = flatDistance(a->transform().position(), goal);
  EXPECT_LE(d, 1.0f);
  EXPECT_GT(d, 0.85f);  // it stopped on arrival rather than walking on to the point
  EXPECT_LT(a->velocity().length(), 0.01f);
  // Having stopped up to a metre short, the agent still holds its path. The next test walks right
  // up to its point and ends without one.
  EXPECT_TRUE(a->hasPath());
  EXPECT_LE(a->remainingDistance(), 1.0f);
}

TEST_F(WalledFloor, path_state_runs_pending_then_walking_then_arrived) {
  auto* a = w.agent("Walker", {-5, 0, -5});
  w.step();
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), 0);
  ASSERT_TRUE(a->setDestination({-5, 0.4f, 5}));
  EXPECT_TRUE(a->pathPending());
  EXPECT_FALSE(a->hasPath());
  // No length is known while the path is pending, so the distance is a marker and not a
  // measurement. That is why walk() looks at pathPending() before it trusts remainingDistance().
  EXPECT_EQ(a->remainingDistance(), hv::NavMeshAgent::kUnknownDistance);
  EXPECT_NEAR(a->destination().y, 0, 0.15f);  // the point on the mesh, not the one asked for
  w.step(2);
  EXPECT_FALSE(a->pathPending());
  EXPECT_TRUE(a->hasPath());
  EXPECT_FALSE(a->pathPartial());
  // Measured from where the agent stands now, so the ground covered in the two steps above is not
  // counted against it.
  const float expected = w.nav().calculatePath(a->transform().position(), a->destination()).length();
  EXPECT_NEAR(a->remainingDistance(), expected, 0.3f);
  // The frame count is ignored because walk() returns maxFrames both on a timeout and on an
  // arrival in the last frame. The checks that follow decide whether it arrived.
  w.walk(a, 60 * 30);
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), 0);
  EXPECT_LT(flatDistance(a->transform().position(), {-5, 0, 5}), 0.1f);
}

TEST_F(WalledFloor, a_destination_off_the_mesh_is_refused_and_the_old_one_kept) {
  auto* a = w.agent("Walker", {-5, 0, -5});
  w.step();
  ASSERT_TRUE(a->setDestination({8, 0, 8}));
  // The floor ends at 10, so this point is 40 m outside it on both axes.
  EXPECT_FALSE(a->setDestination({50, 0, 50}));
  EXPECT_NEAR(a->destination().x, 8, 0.1f);
  // No step separates the two calls, so the test accepts either state for the kept destination.
  EXPECT_TRUE(a->pathPending() || a->hasPath());
}

TEST_F(WalledFloor, stop_holds_the_agent_on_its_path_and_resume_lets_it_go_on) {
  auto* a = w.agent("Walker", {8, 0, -5});
  w.step();
  ASSERT_TRUE(a->setDestination({8, 0, 8}));
  w.step(60);
  a->setIsStopped(true);
  w.step(60);  // brakes within a second
  // Taken after the braking second, so the next sixty frames measure drift alone and not the
  // stopping distance.
  const Vec3 held = a->transform().position();
  w.step(60);
  EXPECT_LT(Vec3::distance(held, a->transform().position()), 0.01f);
  EXPECT_LT(a->velocity().length(), 0.01f);
  EXPECT_TRUE(a->hasPath());
  EXPECT_TRUE(a->isStopped());
  a->setIsStopped(false);
  w.walk(a, 60 * 20);
  EXPECT_LT(flatDistance(a->transform().position(), {8, 0, 8}), 0.1f);
}

TEST_F(WalledFloor, a_velocity_set_to_zero_halts_at_once) {
  auto* a = w.agent("Walker", {8, 0, -5});
  w.step();
  a->setDestination({8, 0, 8});
  w.step(60);
  // Without real speed beforehand the halt below would prove nothing.
  ASSERT_GT(a->velocity().length(), 1.5f);
  // Clearing the velocity alone would leave the agent free to speed up again towards its
  // destination in the next step.
  a->setIsStopped(true);
  a->setVelocity({});
  const Vec3 at = a->transform().position();
  w.step();
  // One frame at 2 m/s covers about 0.033 m, so a limit of 0.01 m catches even a single frame of
  // leftover motion.
  EXPECT_LT(Vec3::distance(at, a->transform().position()), 0.01f);
}

TEST_F(WalledFloor, reset_path_drops_the_path_and_the_agent_comes_to_rest) {
  auto* a = w.agent("Walker", {8, 0, -5});
  w.step();
  a->setDestination({8, 0, 8});
  w.step(60);
  a->resetPath();
  // The path state is checked before any step, so resetPath() has to clear it at once; only the
  // braking may take frames.
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), 0);
  w.step(60);
  const Vec3 rest = a->transform().position();
  w.step(30);
  EXPECT_LT(Vec3::distance(rest, a->transform().position()), 0.01f);
  // One second at 2 m/s brings it from z = -5 to -3 at best, and braking adds little, so it must
  // rest short of the middle.
  EXPECT_LT(rest.z, 0);  // far from where it was heading
}

TEST_F(WalledFloor, warp_snaps_onto_the_mesh_and_forgets_the_path) {
  auto* a = w.agent("Walker", {-5, 0, -5});
  w.step();
  a->setDestination({8, 0, 8});
  w.step(10);
  ASSERT_TRUE(a->warp({3, 0.6f, 4}));
  EXPECT_NEAR(a->transform().position().y, 0, 0.15f);
  EXPECT_NEAR(a->transform().position().x, 3, 0.01f);
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->velocity(), Vec3{});
  // Half a second more shows that no remnant of the old path pulls it away.
  w.step(30);
  EXPECT_LT(flatDistance(a->transform().position(), {3, 0, 4}), 0.01f);
  // Nowhere near the mesh: refused, and the agent stays.
  EXPECT_FALSE(a->warp({60, 0, 0}));
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_LT(flatDistance(a->transform().position(), {3, 0, 4}), 0.01f);
}

// A transform written from outside becomes the agent's new place at the next step; the object is
// not pulled back to where the agent was. No destination is set after the move, so the arrival
// shows that the old one was kept and is reached from the new spot.
TEST_F(WalledFloor, a_hand_moved_object_takes_its_agent_along_and_keeps_the_path) {
  auto* a = w.agent("Walker", {-5, 0, -5});
  w.step();
  a->setDestination({-5, 0, 5});
  w.step(5);
  a->transform().setPosition({8, 0, 2});  // on the far side of the wall's end
  w.step();
  EXPECT_LT(flatDistance(a->transform().position(), {8, 0, 2}), 0.1f);
  w.walk(a, 60 * 20);
  EXPECT_LT(flatDistance(a->transform().position(), {-5, 0, 5}), 0.1f);
}

TEST_F(WalledFloor, an_agent_held_on_a_spot_by_hand_follows_the_mesh_as_a_door_there_opens_and_closes) {
  // Held a little below the surface, as a seat holds an NPC, so it is placed again every frame.
  const Vec3 seat{3, -0.05f, -4};
  // The position is written before each step, so the agent has to find its place on the mesh anew
  // from the same spot while the door's state changes between calls.
  auto hold = [&](hv::NavMeshAgent* a) {
    for (int f = 0; f < 10; ++f) {
      a->transform().setPosition(seat);
      w.step();
    }
  };
  auto* door = w.door({3, 1, -4}, {1, 2, 1});
  // Applies the door's cut now, so the agent is first placed on a mesh that already has the hole.
  w.nav().flushObstacles();
  auto* a = w.agent("Sitter", seat);
  hold(a);
  ASSERT_TRUE(a->isOnNavMesh());
  // The door reaches 0.5 m from the seat and the mesh keeps a further margin for the agent's
  // width, so the nearest walkable point lies beyond 0.6 m. nextPosition() gives the agent's own
  // place, whereas the transform is being written by hand.
  EXPECT_GT(flatDistance(a->nextPosition(), seat), 0.6f);  // beside the closed door
  door->setEnabled(false);
  hold(a);
  EXPECT_LT(flatDistance(a->nextPosition(), seat), 0.01f);  // on the spot once it is open
  door->setEnabled(true);
  hold(a);
  EXPECT_GT(flatDistance(a->nextPosition(), seat), 0.6f);
}

TEST_F(WalledFloor, update_position_off_leaves_the_transform_to_the_caller) {
  auto* a = w.agent("Walker", {8, 0, -5});
  w.step();
  a->setUpdatePosition(false);
  a->setDestination({8, 0, 8});
  w.step(60);
  EXPECT_LT(flatDistance(a->transform().position(), {8, 0, -5}), 0.01f);
  // The agent goes on walking inside the simulation: up to 2 m in the second, from z = -5 past -4,
  // while the object stays put.
  EXPECT_GT(a->nextPosition().z, -4);
}

TEST_F(WalledFloor, the_object_turns_to_face_the_way_it_walks_at_its_angular_speed) {
  auto* a = w.agent("Walker", {-8, 0, -5});
  a->setAngularSpeed(90);
  w.step();
  a->setDestination({8, 0, -5});  // along +x; the object starts facing +z
  w.step(30);
  // Half a second at 90 degrees a second: a quarter of the way round at most.
  float turned = Vec3::angle(a->transform().forward(), Vec3::forward());
  // 90 degrees a second for 0.5 s gives 45, with 5 to spare. The lower bound allows for frames
  // spent before it gets moving.
  EXPECT_LE(turned, 50.0f);
  EXPECT_GT(turned, 20.0f);
  // About 45 degrees remain, half a second of turning, so 1.5 s is ample.
  w.step(90);
  EXPECT_NEAR(Vec3::angle(a->transform().forward(), Vec3::right()), 0, 3.0f);
  // It now walks back along -x, yet must go on facing +x.
  a->setUpdateRotation(false);
  a->setDestination({-8, 0, -5});
  w.step(60);
  EXPECT_NEAR(Vec3::angle(a->transform().forward(), Vec3::right()), 0, 3.0f);
}

TEST_F(WalledFloor, a_switched_off_agent_leaves_the_crowd) {
  auto* blocker = w.agent("Blocker", {0, 0, -5});
  auto* walker = w.agent("Walker", {-6, 0, -5});
  w.step();
  // Sends the walker down the same 12 m line and returns its largest departure from z = -5. The
  // warp puts it back at the start, so the second run can be compared with the first. Eight
  // seconds cover the six the line takes at 2 m/s.
  auto sideways = [&] {
    walker->warp({-6, 0, -5});
    walker->setDestination({6, 0, -5});
    float most = 0;
    for (int f = 0; f < 60 * 8; ++f) {
      w.step();
      most = std::max(most, std::fabs(walker->transform().position().z + 5));
    }
    return most;
  };
  EXPECT_GT(sideways(), 0.3f);  // steps round the one standing in its way
  blocker->setEnabled(false);
  // Asked without a step in between: switching off takes effect at once, and so does switching on
  // below.
  EXPECT_FALSE(blocker->isOnNavMesh());
  EXPECT_FALSE(blocker->setDestination({0, 0, 5}));
  EXPECT_LT(sideways(), 0.05f);  // walks straight through where it stood
  EXPECT_LT(flatDistance(blocker->transform().position(), {0, 0, -5}), 0.01f);
  blocker->setEnabled(true);
  EXPECT_TRUE(blocker->isOnNavMesh());
  EXPECT_FALSE(blocker->hasPath());
}

TEST_F(WalledFloor, switching_off_forgets_the_path) {
  auto* a = w.agent("Walker", {8, 0, -5});
  w.step();
  a->setDestination({8, 0, 8});
  w.step(30);
  a->setEnabled(false);
  const Vec3 at = a->transform().position();
  w.step(30);
  // Exact equality, because nothing may write the transform while the agent is off. After it is
  // switched on again a small tolerance allows for its placement on the mesh.
  EXPECT_EQ(a->transform().position(), at);
  a->setEnabled(true);
  EXPECT_FALSE(a->hasPath());
  w.step(30);
  EXPECT_LT(flatDistance(a->transform().position(), at), 0.05f);
}

TEST(NavMeshAgent, an_agent_made_before_the_mesh_is_placed_once_it_is_built) {
  NavWorld w("nav-late");
  w.floor();
  auto* a = w.agent("Early", {1, 0.5f, 1});
  w.step();
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->setDestination({3, 0, 3}));
  // The rebuild itself places the waiting agent; no step comes before the checks.
  ASSERT_TRUE(w.nav().rebuild());
  EXPECT_TRUE(a->isOnNavMesh());
  EXPECT_NEAR(a->transform().position().y, 0, 0.15f);
}

TEST(NavMeshAgent, a_door_closing_in_front_of_an_agent_turns_it_back_and_opening_lets_it_through) {
  NavWorld w("nav-agent-door");
  w.floor();
  w.wall(-10, -1);
  // This wall spans x = 1 to 10, which leaves a 2 m gap from -1 to 1. The door is 2.2 m wide and
  // so overlaps each wall end by 0.1 m when it is closed.
  w.box("Wall2", {5.5f, 1.25f, 0}, {9, 2.5f, 0.4f});
  auto* door = w.door({0, 1, 0}, {2.2f, 2, 0.2f});
  // Open while the mesh is built, so the first path leads through the gap.
  door->setEnabled(false);
  ASSERT_TRUE(w.nav().rebuild());
  auto* a = w.agent("Walker", {0, 0, -6});
  w.step();
  ASSERT_TRUE(a->setDestination({0, 0, 6}));
  // Half a second covers 1 m at most, so the agent is still near z = -5 when the door closes.
  w.step(30);
  ASSERT_TRUE(a->hasPath());
  ASSERT_FALSE(a->pathPartial());
  door->setEnabled(true);
  w.step(60 * 8);
  EXPECT_LT(a->transform().position().z, -0.3f);  // held on its own side
  // Either outcome is accepted: a partial path still held, or one that has already ended on the
  // near side.
  EXPECT_TRUE(a->pathPartial() || !a->hasPath());
  door->setEnabled(false);
  a->setDestination({0, 0, 6});
  w.walk(a, 60 * 10);
  EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 6}), 0.1f);
}

namespace {

// Places objects only. The mesh comes from loading the scene, which is why the test can expect the
// student on it without calling rebuild().
void buildCourtyard(hv::Engine& e, hv::Scene&) {
  auto* floor = e.createObject("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<navtest::LevelBox>()->size = {20, 1, 20};
  auto* g = e.createObject("Student");
  g->transform().setPosition({-3, 0, -3});
  g->addComponent<hv::NavMeshAgent>();
}
HV_REGISTER_SCENE("NavTestCourtyard", buildCourtyard);

}  // namespace

TEST(NavMeshAgent, agents_destroyed_mid_walk_or_with_their_scene_leave_no_trace) {
  NavWorld w("nav-destroy");
  ASSERT_TRUE(w.engine.loadScene("NavTestCourtyard"));
  auto* first = w.engine.find("Student")->getComponent<hv::NavMeshAgent>();
  ASSERT_TRUE(first->isOnNavMesh());
  ASSERT_TRUE(first->setDestination({5, 0, 5}));
  // A handle, not the address: the new scene's student may well be made where the old one was.
  hv::Ref<hv::NavMeshAgent> firstRef(first);
  auto* other = w.agent("Other", {3, 0, -3});
  other->setDestination({-5, 0, 5});
  w.step(10);
  w.engine.destroy(&other->gameObject());
  // Steps on after the destruction, so that anything still updating the removed agent would have
  // its chance to do so.
  w.step(10);
  ASSERT_TRUE(w.engine.loadScene("NavTestCourtyard"));  // the old student goes with its scene
  auto* second = w.engine.find("Student")->getComponent<hv::NavMeshAgent>();
  // From the second load on, first points to a destroyed component and must not be dereferenced;
  // the handle can still be asked.
  ASSERT_FALSE(firstRef.alive());
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->setDestination({5, 0, 5}));
  w.walk(second, 60 * 10);
  EXPECT_LT(flatDistance(second->transform().position(), {5, 0, 5}), 0.1f);
}

TEST(NavMeshAgent, a_rebuilt_mesh_sends_agents_on_to_their_destinations) {
  NavWorld w("nav-rebuild");
  w.floor();
  ASSERT_TRUE(w.nav().rebuild());
  auto* a = w.agent("Walker", {-5, 0, -5});
  w.step();
  a->setDestination({5, 0, 5});
  w.step(20);
  // Rebuilt in mid-walk, and the destination is not set again, so the arrival depends on the agent
  // carrying it over to the new mesh.
  ASSERT_TRUE(w.nav().rebuild());
  w.walk(a, 60 * 10);
  EXPECT_LT(flatDistance(a->transform().position(), {5, 0, 5}), 0.1f);
  w.nav().clear();
  // clear() has to drop placement and path at once, with no step to help.
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->pathPending());
}

namespace {

// Sets its agent's speed afresh in every update, as NPCs do, here through another value so that
// the crowd hears of it each frame.
struct SpeedSetter : hv::Component {
  // Must be set before the first step, since update() uses it without a null check.
  hv::NavMeshAgent* agent = nullptr;
  float speed = 0;
  void update() override {
    agent->setSpeed(speed * 0.5f);
    agent->setSpeed(speed);
  }
};

}  // namespace

TEST(NavMeshAgent, fast_and_slow_agents_brake_to_stop_on_their_mark) {
  struct Case { float speed, acceleration, stoppingDistance; bool setEveryFrame; };
  // Braking from speed v at deceleration a takes v * v / (2 * a) metres: about 0.14 m for 1.5 and
  // 8, 1 m for 4 and 8, and 4.5 m for 6 and 4. Even the last case has room on the 14 m run to
  // reach full speed and brake.
  const Case cases[] = {{1.5f, 8, 0, false}, {4, 8, 0, false}, {6, 4, 0, false}, {1.5f, 8, 1, false},
                        {4, 8, 1, false},    {6, 4, 2, false}, {4, 8, 0, true},   {4, 8, 1, true}};
  for (const Case& c : cases) {
    NavWorld w("nav-brake");
    w.floor();
    ASSERT_TRUE(w.nav().rebuild());
    auto* a = w.agent("Runner", {-8, 0, 0});
    a->setSpeed(c.speed);
    a->setAcceleration(c.acceleration);
    a->setStoppingDistance(c.stoppingDistance);
    if (c.setEveryFrame) {
      auto* setter = a->gameObject().addComponent<SpeedSetter>();
      setter->agent = a;
      setter->speed = c.speed;
    }
    w.step();
    ASSERT_TRUE(a->setDestination({6, 0, 0}));
    float closest = 100;
    // The slowest case needs a little over 9 s for its 14 m, so all of them have time to come to
    // rest.
    for (int f = 0; f < 60 * 15; ++f) {
      w.step();
      // The distance is signed: a runner past x = 6 gives a negative value, so an overshoot stays
      // on record even if it walks back.
      closest = std::min(closest, 6.0f - a->transform().position().x);
    }
    const float end = 6.0f - a->transform().position().x;
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " stopping " << c.stoppingDistance << " every frame " << c.setEveryFrame);
    EXPECT_LE(end, c.stoppingDistance + 0.05f);
    EXPECT_GE(closest, c.stoppingDistance - 0.15f);  // never ran past its mark
    EXPECT_LT(a->velocity().length(), 0.01f);
  }
}

// An agent that has stood still for a while (never sent anywhere, or put down by hand) steers
// round the others as soon as it walks, as one that never stood does.
TEST(NavMeshAgent, an_agent_that_stood_still_swerves_round_one_walking_at_it) {
  struct Case { const char* how; hv::ObstacleAvoidance avoidance; bool putDownByHand; };
  const Case cases[] = {{"never sent anywhere", hv::ObstacleAvoidance::High, false},
                        {"never sent anywhere, coarse avoidance", hv::ObstacleAvoidance::Low, false},
                        {"put down by hand", hv::ObstacleAvoidance::High, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    NavWorld w("nav-stood");
    w.floor();
    ASSERT_TRUE(w.nav().rebuild());
    auto* a = w.agent("Stander", {0, 0, -6});
    auto* b = w.agent("Walker", {0.05f, 0, 6});
    a->setObstacleAvoidance(c.avoidance);
    b->setObstacleAvoidance(hv::ObstacleAvoidance::None);  // the walker leaves all the swerving to it
    for (int f = 0; f < 30; ++f) {
      // Alternates between z = -6 and -5.99, so each frame brings a real change of position.
      if (c.putDownByHand) a->transform().setPosition({0, 0, -6.0f + (f % 2) * 0.01f});
      w.step();
    }
    ASSERT_TRUE(a->setDestination({0, 0, 6}));
    ASSERT_TRUE(b->setDestination({0.05f, 0, -6}));
    float aside = 0, closest = 100;
    for (int f = 0; f < 60 * 10; ++f) {
      w.step();
      // Start and goal both lie at x = 0, so the size of x is how far it has swerved.
      aside = std::max(aside, std::fabs(a->transform().position().x));
      closest = std::min(closest, flatDistance(a->transform().position(), b->transform().position()));
    }
    EXPECT_GT(aside, 0.5f);
    EXPECT_GT(closest, 0.6f);  // it swerved in good time, not when they bumped
    EXPECT_LT(flatDistance(a->transform().position(), {0, 0, 6}), 0.3f);
  }
}
