// The school as the NPCs see it: the navigation mesh built from its greybox pieces.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"
#include "platform/nav/NavigationSystem.h"
#include "support/TestWorld.h"

using namespace content;

namespace {

// Builds the school in an empty world and then the mesh over it. Where the engine has no
// navigation system SetUp skips, and the test bodies don't run.
struct SchoolNav : ::testing::Test {
  hvtest::TestWorld w{"school-nav"};
  hv::GameObject* school = nullptr;
  hv::NavigationSystem* nav = nullptr;
  void SetUp() override {
    nav = w.engine.system<hv::NavigationSystem>();
    if (!nav) GTEST_SKIP() << "no navigation system in this build";
    school = buildSchoolLevel(w.engine, nullptr);
    // The rebuild has to follow buildSchoolLevel, because the mesh is made from the pieces
    // standing in the world at that moment.
    ASSERT_TRUE(nav->rebuild());
  }
  hv::Vec3 pos(const std::string& path) { return school->transform().find(path)->position(); }
  // The mesh point an agent sent to `feet` ends on, which must lie on that floor, not on a desk
  // top or the storey above.
  std::optional<hv::Vec3> onFloor(hv::Vec3 feet, float radius = 1.0f) {
    auto p = nav->samplePosition(feet, radius);
    // The sample may land on another level within the radius, so its height is checked too. For
    // feet at y 0 a point at 0.2 is accepted and one at 0.7 gives nullopt.
    if (!p || std::fabs(p->y - feet.y) > 0.3f) return std::nullopt;
    return p;
  }
};

}  // namespace

TEST_F(SchoolNav, agents_reach_every_desk_seat_and_place_from_the_gate) {
  hv::Vec3 gate = *onFloor(pos("PlayerStart"));
  std::vector<std::pair<std::string, hv::Vec3>> targets;
  // Desk and seat transforms sit at seat height. Taking off kSeatHeight gives the floor below,
  // which is the height onFloor compares with.
  hv::Transform* desks = school->transform().find("Desks");
  for (int i = 0; i < desks->childCount(); ++i)
    targets.emplace_back(desks->child(i)->path(), desks->child(i)->position() - hv::Vec3{0, LevelKit::kSeatHeight, 0});
  hv::Transform* seats = school->transform().find("PublicSeats");
  for (int i = 0; i < seats->childCount(); ++i)
    targets.emplace_back(seats->child(i)->path(), seats->child(i)->position() - hv::Vec3{0, LevelKit::kSeatHeight, 0});
  for (const char* p : {"MainBuilding/Rooftop/PushPoint", "Annex/Roof/LooseFence/LeanNpc", "TennisTables",
                        "Incinerator/Front", "Exit/NPCGoHome", "KidnappingBoxPlace", "MainBuilding/Lockers/Locker0/Front"})
    targets.emplace_back(p, pos(p));
  // These two places are given above the floor, so each is lowered by its own offset to foot
  // height.
  targets.emplace_back("teachers", places::Game1::kTeacherSpawnMin - hv::Vec3{0, 0.5f, 0});
  targets.emplace_back("sewer", places::Game1::kSewerDropPlayer - hv::Vec3{0, 1.0942f, 0});
  for (auto& [what, feet] : targets) {
    SCOPED_TRACE(what);
    auto p = onFloor(feet);
    // A target without mesh ends the test, since p is dereferenced next; an unreachable one is
    // only recorded and the loop goes on.
    ASSERT_TRUE(p.has_value()) << "no mesh under " << feet.x << ", " << feet.y << ", " << feet.z;
    EXPECT_TRUE(nav->isReachable(gate, *p));
  }
  // Guards against a level whose desk or seat lists came out nearly empty, for which the loop
  // above would pass with little checked.
  EXPECT_GT(targets.size(), 150u);
}

TEST_F(SchoolNav, the_roofs_are_only_reached_by_their_stairs_and_the_police_set_not_at_all) {
  hv::Vec3 gate = *onFloor(pos("PlayerStart"));
  hv::NavPath toRoof = nav->calculatePath(gate, *onFloor(pos("MainBuilding/Rooftop/PushPoint")));
  ASSERT_EQ(toRoof.status, hv::NavPathStatus::Complete);
  // The walk climbs the two flights in the west stair well rather than floating up.
  bool viaStairs = false;
  // A corner at (-8, 2, 17) counts as being on the stairs. One at y 0.5 does not, because passing
  // the foot of the stairs is no climb.
  for (const hv::Vec3& c : toRoof.corners)
    if (c.x > -11.0f && c.x < -5.0f && c.z > 14.0f && c.z < 21.0f && c.y > 1.0f) viaStairs = true;
  EXPECT_TRUE(viaStairs);
  EXPECT_GT(toRoof.length(), 40.0f);

  auto set = nav->samplePosition(places::Game1::PoliceSet::kAccusedSpot, 1.0f);
  // Having no mesh at the spot also satisfies the test; what fails is mesh there that joins up
  // with the gate.
  if (set) {
    EXPECT_FALSE(nav->isReachable(gate, *set));
  }
}
