#include <gtest/gtest.h>

#include <cstring>

#include "platform/nav/NavigationSystem.h"
#include "NavFixture.h"

using hv::Vec3;
using navtest::NavWorld;

namespace {

void buildWalledFloor(hv::Engine& e, hv::Scene&) {
  auto* floor = e.createObject("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<navtest::LevelBox>()->size = {20, 1, 20};
  auto* wall = e.createObject("Wall");
  wall->transform().setPosition({-2, 1.25f, 0});
  wall->addComponent<navtest::LevelBox>()->size = {16, 2.5f, 0.4f};
}
HV_REGISTER_SCENE("NavTestWalledFloor", buildWalledFloor);

void buildOpenFloor(hv::Engine& e, hv::Scene&) {
  auto* floor = e.createObject("Floor");
  floor->transform().setPosition({0, -0.5f, 0});
  floor->addComponent<navtest::LevelBox>()->size = {20, 1, 20};
}
HV_REGISTER_SCENE("NavTestOpenFloor", buildOpenFloor);

bool sameCorners(const hv::NavPath& a, const hv::NavPath& b) {
  if (a.status != b.status || a.corners.size() != b.corners.size()) return false;
  return std::memcmp(a.corners.data(), b.corners.data(), a.corners.size() * sizeof(Vec3)) == 0;
}

}  // namespace

TEST(NavigationSystem, loading_a_scene_builds_its_mesh_from_the_static_geometry) {
  NavWorld w("nav-scene");
  ASSERT_FALSE(w.nav().hasMesh());
  ASSERT_TRUE(w.engine.loadScene("NavTestWalledFloor"));
  ASSERT_TRUE(w.nav().hasMesh());
  EXPECT_GT(w.nav().stats().polygons, 0);
  // The wall's top is walkable surface of its own but no one can climb 2.5 m to it.
  EXPECT_FALSE(w.nav().isReachable({0, 0, -5}, {0, 2.5f, 0}));
  EXPECT_TRUE(w.nav().isReachable({-5, 0, -5}, {-5, 0, 5}));
}

// A scene that loads with no one on it has its mesh built when something first needs it.
TEST(NavigationSystem, a_mesh_built_late_is_the_mesh_of_the_geometry_and_settings_at_the_load) {
  NavWorld w("nav-late");
  ASSERT_TRUE(w.engine.loadScene("NavTestWalledFloor"));
  const float radius = w.nav().settings().agentRadius;
  hv::GameObject* wall = w.engine.find("Wall");
  ASSERT_NE(wall, nullptr);
  wall->setActive(false);
  w.nav().settings().agentRadius = 1.0f;
  w.step();
  hv::NavPath late = w.nav().calculatePath({0, 0, -5}, {0, 0, 5});
  const int polygons = w.nav().stats().polygons;
  EXPECT_GE(late.corners.size(), 3u);  // round the wall that stood at the load
  EXPECT_EQ(w.nav().settings().agentRadius, 1.0f);  // kept for the next build

  wall->setActive(true);
  w.nav().settings().agentRadius = radius;
  ASSERT_TRUE(w.nav().rebuild());
  EXPECT_TRUE(sameCorners(late, w.nav().calculatePath({0, 0, -5}, {0, 0, 5})));
  EXPECT_EQ(w.nav().stats().polygons, polygons);
}

TEST(NavigationSystem, what_switches_on_after_a_load_meets_the_mesh_as_if_it_was_built_then) {
  const Vec3 south{8, 0, -5}, north{8, 0, 5};  // through the gap past the wall's end
  {  // a door cut in at the next frame, not at the first query
    NavWorld w("nav-late-door");
    ASSERT_TRUE(w.engine.loadScene("NavTestWalledFloor"));
    w.door({8, 1, 0}, {4.4f, 2, 0.2f});
    EXPECT_TRUE(w.nav().isReachable(south, north));
    w.step();
    EXPECT_FALSE(w.nav().isReachable(south, north));
  }
  {  // a door on a mesh no one has asked for yet
    NavWorld w("nav-late-door2");
    ASSERT_TRUE(w.engine.loadScene("NavTestWalledFloor"));
    w.door({8, 1, 0}, {4.4f, 2, 0.2f});
    w.step();
    EXPECT_FALSE(w.nav().isReachable(south, north));
  }
  {  // an agent is on the mesh as soon as it switches on
    NavWorld w("nav-late-agent");
    ASSERT_TRUE(w.engine.loadScene("NavTestWalledFloor"));
    hv::NavMeshAgent* a = w.agent("Walker", {8, 0.6f, -5});
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_LT(a->transform().position().y, 0.3f);  // snapped down onto it
    EXPECT_TRUE(a->setDestination(north));
  }
  {  // the next scene's load leaves the old geometry behind, built or not
    NavWorld w("nav-late-next");
    ASSERT_TRUE(w.engine.loadScene("NavTestWalledFloor"));
    ASSERT_TRUE(w.engine.loadScene("NavTestOpenFloor"));
    EXPECT_EQ(w.nav().calculatePath({0, 0, -5}, {0, 0, 5}).corners.size(), 2u);
  }
}

TEST(NavigationSystem, inactive_and_opted_out_geometry_is_left_out) {
  NavWorld w("nav-optout");
  w.floor();
  auto* wall = w.box("Wall", {0, 1.25f, 0}, {20, 2.5f, 0.4f});
  ASSERT_TRUE(w.nav().rebuild());
  ASSERT_FALSE(w.nav().isReachable({0, 0, -5}, {0, 0, 5}));
  wall->setActive(false);
  ASSERT_TRUE(w.nav().rebuild());
  EXPECT_TRUE(w.nav().isReachable({0, 0, -5}, {0, 0, 5}));
  wall->setActive(true);
  wall->getComponent<navtest::LevelBox>()->walkedOn = false;
  ASSERT_TRUE(w.nav().rebuild());
  EXPECT_TRUE(w.nav().isReachable({0, 0, -5}, {0, 0, 5}));
}

TEST(NavigationSystem, no_geometry_gives_no_mesh_and_queries_answer_nothing) {
  NavWorld w("nav-empty");
  hvtest::LogCounter warnings(hv::LogLevel::Warning);
  EXPECT_FALSE(w.nav().rebuild());
  EXPECT_EQ(warnings.count, 1);
  EXPECT_FALSE(w.nav().hasMesh());
  EXPECT_FALSE(w.nav().samplePosition({0, 0, 0}, 5).has_value());
  EXPECT_EQ(w.nav().calculatePath({0, 0, 0}, {1, 0, 1}).status, hv::NavPathStatus::Invalid);
}

TEST(NavigationSystem, sample_position_snaps_to_the_mesh_within_the_distance) {
  NavWorld w("nav-sample");
  w.floor();
  w.wall(-10, 6);
  ASSERT_TRUE(w.nav().rebuild());
  struct Case { Vec3 point; float maxDistance; bool found; Vec3 expected; };
  const Case cases[] = {
      {{2, 0.5f, -3}, 1.0f, true, {2, 0, -3}},   // above the floor
      {{2, 0.5f, -3}, 0.3f, false, {}},          // too far above
      {{-4, 0, -0.05f}, 1.0f, true, {-4, 0, -0.45f}},  // inside the wall: out to the wall's side
      {{40, 0, 0}, 1.0f, false, {}},             // beside the level
      {{9.9f, 0, 9.9f}, 1.0f, true, {9.75f, 0, 9.75f}},  // the floor's corner, less a radius
  };
  for (const Case& c : cases) {
    auto hit = w.nav().samplePosition(c.point, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.found) << c.point.x << "," << c.point.y << "," << c.point.z;
    if (!c.found) continue;
    EXPECT_NEAR(hit->x, c.expected.x, 0.15f);
    EXPECT_NEAR(hit->y, c.expected.y, 0.15f);
    EXPECT_NEAR(hit->z, c.expected.z, 0.15f);
  }
}

TEST(NavigationSystem, a_path_around_a_wall_bends_past_its_end) {
  NavWorld w("nav-path");
  w.floor();
  w.wall(-10, 6);
  ASSERT_TRUE(w.nav().rebuild());
  hv::NavPath p = w.nav().calculatePath({-5, 0, -5}, {-5, 0, 5});
  ASSERT_EQ(p.status, hv::NavPathStatus::Complete);
  ASSERT_GE(p.corners.size(), 3u);
  EXPECT_NEAR(p.corners.front().x, -5, 0.01f);
  EXPECT_NEAR(p.corners.back().z, 5, 0.01f);
  float maxX = -100;
  for (const Vec3& c : p.corners) maxX = std::max(maxX, c.x);
  EXPECT_GE(maxX, 6.2f);  // round the wall's end at its distance from walls
  // Twice 11 m across plus the 10 m between the ends, a little more for the corner.
  EXPECT_GT(p.length(), 2 * std::sqrt(11.f * 11.f + 5.f * 5.f) - 0.5f);
  EXPECT_LT(p.length(), 2 * std::sqrt(11.5f * 11.5f + 5.5f * 5.5f) + 0.5f);
}

TEST(NavigationSystem, a_raycast_stops_at_the_wall_and_runs_free_elsewhere) {
  NavWorld w("nav-ray");
  w.floor();
  w.wall(-10, 6);
  ASSERT_TRUE(w.nav().rebuild());
  hv::NavMeshHit blocked = w.nav().raycast({0, 0, -5}, {0, 0, 5});
  EXPECT_TRUE(blocked.hit);
  EXPECT_NEAR(blocked.position.z, -0.2f - 0.25f, 0.15f);
  EXPECT_NEAR(blocked.distance, 4.55f, 0.15f);
  EXPECT_NEAR(blocked.normal.z, -1, 0.05f);
  hv::NavMeshHit free = w.nav().raycast({8, 0, -5}, {8, 0, 5});
  EXPECT_FALSE(free.hit);
  EXPECT_NEAR(free.distance, 10, 0.05f);
}

// A wall across the whole floor with a 2 m gap in the middle, and a door in the gap.
struct Doorway : ::testing::Test {
  NavWorld w{"nav-door"};
  hv::NavMeshObstacle* door = nullptr;
  const Vec3 south{0, 0, -5}, north{0, 0, 5};
  void SetUp() override {
    w.floor();
    w.wall(-10, -1);
    w.box("Wall2", {5.5f, 1.25f, 0}, {9, 2.5f, 0.4f});
    door = w.door({0, 1, 0}, {2.2f, 2, 0.2f});
    ASSERT_TRUE(w.nav().rebuild());
  }
};

TEST_F(Doorway, a_closed_door_cuts_the_way_and_an_open_one_restores_it) {
  EXPECT_FALSE(w.nav().isReachable(south, north));
  EXPECT_EQ(w.nav().calculatePath(south, north).status, hv::NavPathStatus::Partial);
  door->setEnabled(false);
  w.nav().flushObstacles();
  EXPECT_TRUE(w.nav().isReachable(south, north));
  door->setEnabled(true);
  w.step();  // applied in the frame, without a flush
  EXPECT_FALSE(w.nav().isReachable(south, north));
  door->gameObject().setActive(false);
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
}

TEST_F(Doorway, an_obstacle_follows_its_transform_and_turn) {
  door->transform().setPosition({4, 1, -3});  // carried off into the room
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
  // Set lengthways in the gap it leaves room either side; turned across, it closes it.
  door->transform().setPosition({0, 1, 0});
  door->transform().setEulerAngles({0, 90, 0});
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
  door->transform().setEulerAngles({0, 0, 0});
  w.step();
  EXPECT_FALSE(w.nav().isReachable(south, north));
}

TEST_F(Doorway, a_door_left_alone_for_a_while_still_answers_its_hinge_and_a_lowered_threshold) {
  hv::GameObject* hinge = w.make("Hinge");
  hinge->transform().setPosition({0, 1, 0});
  door->transform().setParent(&hinge->transform());
  for (int i = 0; i < 5; ++i) w.step();  // standing in the gap, frame after frame
  EXPECT_FALSE(w.nav().isReachable(south, north));
  hinge->transform().setPosition({4, 1, -3});  // the door goes with what it hangs on
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
  hinge->transform().setPosition({0, 1, 0});
  for (int i = 0; i < 5; ++i) w.step();
  EXPECT_FALSE(w.nav().isReachable(south, north));
  // Slid along the wall by less than its threshold the cut stays where it was, until the
  // threshold comes down below the distance.
  door->setMoveThreshold(5.0f);
  hinge->transform().setPosition({3, 1, 0});
  for (int i = 0; i < 5; ++i) w.step();
  EXPECT_FALSE(w.nav().isReachable(south, north));
  door->setMoveThreshold(0.1f);
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
}

TEST_F(Doorway, a_cylinder_and_a_non_carving_obstacle_close_the_gap_too) {
  door->setShape(hv::NavMeshObstacle::Shape::Cylinder);
  door->setRadius(1.0f);
  w.step();
  EXPECT_FALSE(w.nav().isReachable(south, north));
  door->setRadius(0.2f);
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
  door->setShape(hv::NavMeshObstacle::Shape::Box);
  door->setCarve(false);
  w.step();
  EXPECT_FALSE(w.nav().isReachable(south, north));
  door->setEnabled(false);
  w.step();
  EXPECT_TRUE(w.nav().isReachable(south, north));
}

TEST_F(Doorway, obstacles_survive_a_rebuild) {
  ASSERT_TRUE(w.nav().rebuild());
  EXPECT_FALSE(w.nav().isReachable(south, north));
}

TEST(NavigationSystem, people_climb_steps_and_ramps_within_their_reach_only) {
  struct Case { const char* what; float step; float rampDegrees; bool reachable; };
  const Case cases[] = {
      {"a 0.3 m step", 0.3f, 0, true},   {"a 0.55 m ledge", 0.55f, 0, false},
      {"a 30 degree ramp", 0, 30, true}, {"a 55 degree ramp", 0, 55, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavWorld w("nav-climb");
    w.floor();
    Vec3 top;
    if (c.rampDegrees == 0) {
      w.box("Ledge", {0, c.step * 0.5f, 4}, {6, c.step, 4});
      top = {0, c.step, 4};
    } else {
      const float len = 5, a = c.rampDegrees * hv::kDeg2Rad, h = len * std::sin(a), run = len * std::cos(a);
      auto* ramp = w.box("Ramp", {0, h * 0.5f, run * 0.5f}, {2, 0.1f, len});
      ramp->transform().setEulerAngles({-c.rampDegrees, 0, 0});
      w.box("Landing", {0, h * 0.5f, run + 2}, {4, h, 4});
      top = {0, h, run + 2};
    }
    ASSERT_TRUE(w.nav().rebuild());
    ASSERT_TRUE(w.nav().samplePosition(top, 0.3f).has_value());
    EXPECT_EQ(w.nav().isReachable({0, 0, -4}, top), c.reachable);
  }
}
