/*
 * Builds whole levels in a test world and checks them as geometry: named places must exist, stand
 * on floor at the expected height, have free room and be reachable on foot. Floor height and free
 * room are found by scanning the world boxes of GreyboxShape pieces that block agents. Walking
 * routes are judged by a WalkGrid laid over the finished level, which turns positions into nodes
 * and tells whether two nodes are connected. The last test samples the sides of the school's
 * occluder shells against structure pieces and listed openings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/level/FixedPlaces.h"
#include "content/level/GreyboxShape.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"
#include "content/WalkGrid.h"
#include "platform/render/OccluderShell.h"
#include "support/TestWorld.h"

using namespace content;
using hvtest::TestWorld;
using hvtest::WalkGrid;

namespace {

using Builder = hv::GameObject* (*)(hv::Engine&, hv::Transform*);

// Paths start below the root, so the root's own name is not part of them. A missing place gives
// null, which the first test checks for; most later tests use the result directly and rely on the
// path being there.
hv::Transform* at(hv::GameObject* root, const std::string& path) { return root->transform().find(path); }

// The top of the highest solid box under (x, z) that is not above `y` + a little.
float floorUnder(hv::GameObject& root, hv::Vec3 p) {
  // Stays at -1e9 when no box lies under the point. That fails the checks for a floor at a given
  // height, but it satisfies the less-than checks that look for a drop.
  float best = -1e9f;
  for (GreyboxShape* s : root.getComponentsInChildren<GreyboxShape>()) {
    if (!s->blocksAgents()) continue;
    hv::Bounds b = s->worldBounds();
    if (p.x < b.min().x || p.x > b.max().x || p.z < b.min().z || p.z > b.max().z) continue;
    // The 5 cm allowance keeps a floor that lies slightly above the given point. With p.y at 1.0,
    // a top at 1.04 still counts as floor, while one at 1.06 is passed over and a lower box is
    // used.
    if (b.max().y <= p.y + 0.05f) best = std::max(best, b.max().y);
  }
  return best;
}

// True when nothing solid stands in a person-sized column at `feet`.
bool clearAt(hv::GameObject& root, hv::Vec3 feet, float radius = 0.25f) {
  // The column is a square of twice the radius, tested against axis-aligned world boxes. The
  // comparisons are strict, so touching is allowed: with feet at x 1.0 and a radius of 0.25, a box
  // that starts at x 1.25 does not block.
  for (GreyboxShape* s : root.getComponentsInChildren<GreyboxShape>()) {
    if (!s->blocksAgents()) continue;
    hv::Bounds b = s->worldBounds();
    // Boxes that end within climbing height above the feet are ignored, and so is the floor being
    // stood on. Boxes that begin at or above head height are ignored too, so ceilings and lintels
    // do not count as obstacles.
    if (b.max().y <= feet.y + WalkGrid::kClimb || b.min().y >= feet.y + WalkGrid::kHeight) continue;
    if (feet.x + radius > b.min().x && feet.x - radius < b.max().x && feet.z + radius > b.min().z &&
        feet.z - radius < b.max().z)
      return false;
  }
  return true;
}

// Each axis is compared on its own, so a failure shows which coordinate is off. The failure is
// reported from inside this helper, which is why callers in loops add a SCOPED_TRACE.
void expectNear(hv::Vec3 a, hv::Vec3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// Takes direct children only, in child order. Deeper descendants are left to the caller, as with
// the Front place inside each locker.
std::vector<hv::Transform*> children(hv::Transform* t) {
  std::vector<hv::Transform*> out;
  for (int i = 0; i < t->childCount(); ++i) out.push_back(t->child(i));
  return out;
}

}  // namespace

TEST(Layouts, every_scene_builds_with_the_places_others_hook_onto) {
  struct Case {
    const char* scene;
    Builder build;
    std::vector<const char*> places;
  };
  const std::vector<Case> cases = {
      {"Game 1", buildSchoolLevel,
       {"PlayerStart", "SpawnBoxes/Students", "SpawnBoxes/Teachers", "ControlledPuppetStart",
        "Desks/ClassroomA_Desk0_0", "Desks/ClassroomH_Desk3_3", "Desks/StaffRoom_Desk8",
        "MainBuilding/ClassroomA/TeacherDesk", "MainBuilding/StaffRoom", "MainBuilding/Lockers/Locker0",
        "MainBuilding/Rooftop/PushPoint", "Annex/Roof/LooseFence/LeanNpc", "Annex/Roof/LooseFence/LeanPlayer",
        "Annex/Roof/LooseFence/UnscrewPlayer", "Annex/Roof/LooseFence/NpcTarget", "PublicSeats/PublicSeat0",
        "TennisTables", "Incinerator/Front", "Sewer/DropPoint", "Sewer/Cover", "KidnappingBoxPlace",
        "Exit/GoHomeTrigger", "Exit/NPCGoHome", "PoliceInvestigationSet/AccusedSpot",
        "PoliceInvestigationSet/FoundWeaponPlaceholder"}},
      {"GirlRoom", buildHomeLevel,
       {"House", "Basement", "PlayerStart", "House/Bedroom/Bed", "House/Bedroom/CatPlaces/CatPlaceOne",
        "House/Kitchen/KitchenTable", "House/Kitchen/GuestSpawn", "House/Kitchen/FirstDayTriggerPlace",
        "House/Kitchen/Cutscene/Guest", "House/Hallway/BasementHatch/Trigger", "House/Hallway/BasementHatch/PlayerOut",
        "House/Hallway/HomeExit/GoToSchoolDoor", "House/Bathroom/Shower", "Basement/PlayerIn", "Basement/PrisonerPlace",
        "Basement/BasementExit/Trigger"}},
      {"TownScene", buildTownLevel,
       {"PlayerStart", "TownExit/Trigger", "FashionStore/DoorTrigger", "ConvenienceStore/DoorTrigger",
        "Cafe/DoorTrigger", "FashionStore/Shelves/Shelf0", "Cafe/Clerk"}},
      {"LibraryScene", buildLibraryLevel,
       {"CharacterShots/Lirette Quenby", "CharacterPlaces/Essaly Torvanelle", "SecondPartCamera"}},
      {"MainMenuAlt", buildMenuLevel, {"ShowcaseModel", "ShowcaseCamera", "SnowyTreesPlace"}},
      {"TownSceneCutscene", buildTownCutsceneLevel,
       {"Shots/Rudvik", "Shots/Senpai", "Shots/PlayerCharacter", "Places/Rudvik Paldrane", "Places/Adelrik Prane",
        "Places/PlayerCharacter"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    // Every scene gets a world of its own, so pieces built for one case cannot satisfy the checks
    // of the next.
    TestWorld w;
    hv::GameObject* scene = w.make("SceneRoot");
    hv::GameObject* root = c.build(w.engine, &scene->transform());
    ASSERT_NE(root, nullptr);
    // The other tests pass a null parent, so this is where the builder's handling of a given
    // parent is checked.
    EXPECT_EQ(root->transform().parent(), &scene->transform());
    for (const char* p : c.places) EXPECT_NE(at(root, p), nullptr) << p;
    // Places can be bare transforms, so finding them does not prove that anything was built. A
    // minimum number of shapes catches a level that has its markers but no geometry.
    EXPECT_GE(root->getComponentsInChildren<GreyboxShape>().size(), 4u);
  }
}

// The school's fixed places are facts the game's code relies on: each must be where the code
// puts things, standing on a floor at the height the code expects.
TEST(Layouts, the_school_puts_its_fixed_places_on_floors_at_their_heights) {
  namespace P = places::Game1;
  TestWorld w;
  hv::GameObject* school = buildSchoolLevel(w.engine, nullptr);
  // Pairs a path in the built level with the constant for the same spot, so that moving one
  // without the other fails the test.
  struct Place {
    const char* path;
    hv::Vec3 world;
    float feetBelow;  // how far the object's origin sits above the floor it stands on
  };
  const Place places[] = {
      {"MainBuilding/Rooftop/PushPoint", P::kRooftopPushVictim, 0.0f},
      {"Annex/Roof/LooseFence/LeanNpc", P::kLooseFenceLeanNpc, 0.0f},
      {"Annex/Roof/LooseFence/LeanPlayer", P::kLooseFenceLeanPlayer, 1.0f},
      {"Annex/Roof/LooseFence/UnscrewPlayer", P::kLooseFenceUnscrewPlayer, 1.0f},
      {"Annex/Roof/LooseFence/NpcTarget", P::kLooseFenceLocation, 1.0f},
      {"Sewer/DropPoint", P::kSewerDropPlayer, 1.1f},
      {"ControlledPuppetStart", P::kControlledPuppetStart, 0.75f},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.path);
    hv::Transform* t = at(school, p.path);
    ASSERT_NE(t, nullptr);
    expectNear(t->position(), p.world);
    // The search starts at the object's origin and looks downward, which also works for origins
    // held above the floor. LeanPlayer, for example, has its origin 1.0 m up, so the floor must be
    // found 1.0 m below it, give or take 6 cm.
    float floor = floorUnder(*school, p.world);
    EXPECT_NEAR(p.world.y - floor, p.feetBelow, 0.06f);
    // The column starts at the floor that was found and not at the origin. Starting from an origin
    // 1 m up would miss low obstacles around the feet.
    EXPECT_TRUE(clearAt(*school, {p.world.x, floor, p.world.z}, 0.2f));
  }
  // Turning the forward axis by the rotation gives the facing direction, which here must be +X.
  expectNear(at(school, "Sewer/DropPoint")->rotation() * hv::Vec3::forward(), {1, 0, 0}, 1e-3f);
  // The rooftop victim is pushed off southward over the parapet right in front of it.
  hv::Vec3 push = P::kRooftopPushVictim;
  // South is -Z. At 1.2 m out, the highest surface at or below the victim's height must be under
  // 1.0, so there is a drop and no ledge. At 0.6 m out something must block, which is the parapet
  // itself.
  EXPECT_LT(floorUnder(*school, push + hv::Vec3{0, 0, -1.2f}), 1.0f);
  EXPECT_FALSE(clearAt(*school, push + hv::Vec3{0, 0, -0.6f}, 0.1f));
  // The leaning NPC falls westward through the loose panel.
  EXPECT_LT(floorUnder(*school, P::kLooseFenceLeanNpc + hv::Vec3{-1.0f, 0, 0}), 1.0f);
}

TEST(Layouts, every_morning_spawn_point_is_open_floor) {
  namespace P = places::Game1;
  TestWorld w;
  hv::GameObject* school = buildSchoolLevel(w.engine, nullptr);
  // Each spawn box is sampled on a nine by nine lattice, edges included: a side from 0 to 8 gives
  // 0, 1, 2 and so on up to 8. The added 1e-3 keeps rounding from dropping the far edge. The boxes
  // must have a size above zero in both x and z, since a zero step would never end the loop.
  for (auto [lo, hi] : {std::pair{P::kStudentSpawnMin, P::kStudentSpawnMax}, std::pair{P::kTeacherSpawnMin, P::kTeacherSpawnMax}})
    for (float x = lo.x; x <= hi.x + 1e-3f; x += (hi.x - lo.x) / 8.0f)
      for (float z = lo.z; z <= hi.z + 1e-3f; z += (hi.z - lo.z) / 8.0f) {
        SCOPED_TRACE(testing::Message() << x << ", " << z);
        float floor = floorUnder(*school, {x, lo.y, z});
        // The spawn boxes lie on the ground storey, so the floor must be at height zero; a desk
        // top or a platform under a sample would show up here as a higher value.
        EXPECT_NEAR(floor, 0.0f, 0.05f);
        EXPECT_TRUE(clearAt(*school, {x, floor, z}, 0.3f));
      }
}

// Every desk, seat, locker and place an NPC or the player is sent to can be walked to from
// the gate: both storeys, both roofs and the grounds form one walkable whole.
TEST(Layouts, the_school_is_one_walkable_whole_reaching_every_desk_and_place) {
  TestWorld w;
  hv::GameObject* school = buildSchoolLevel(w.engine, nullptr);
  // The grid is made from the finished level, so it has to come after the build. Its area must
  // take in the whole grounds, because a place outside it has no node.
  WalkGrid grid(*school, {-35.0f, -50.0f, 55.0f, 105.0f});
  int gate = grid.nodeNear(at(school, "PlayerStart")->position(), 0.5f, 0.2f);
  // A negative node means that no walkable spot was found near the position. The gate is the
  // starting point of every comparison below, so the test stops here without it.
  ASSERT_GE(gate, 0);
  int checked = 0;
  // Expects the position of the feet and not the object's origin. It looks for a walkable node
  // within the radius and 0.35 m of height, then asks whether that node is joined to the gate, and
  // counts the call.
  auto reach = [&](hv::Vec3 feet, float radius, const std::string& what) {
    SCOPED_TRACE(what);
    int n = grid.nodeNear(feet, radius, 0.35f);
    EXPECT_GE(n, 0) << "no floor near " << feet.x << ", " << feet.y << ", " << feet.z;
    EXPECT_TRUE(grid.connected(gate, n));
    checked++;
  };
  hv::Transform* main = at(school, "MainBuilding");
  // Desk origins sit at seat height, so that height is taken off to get the floor. The desk's own
  // spot may be taken up by furniture, hence any walkable node within 0.8 m is accepted.
  for (hv::Transform* d : children(at(school, "Desks")))
    reach(d->position() - hv::Vec3{0, LevelKit::kSeatHeight, 0}, 0.8f, d->path());
  // Eight classrooms with sixteen desks and nine in the staff room make 137. The check has to stay
  // directly after the desk loop, because later calls to reach raise the same counter.
  EXPECT_EQ(checked, 8 * 16 + 9);
  for (hv::Transform* s : children(at(school, "PublicSeats")))
    reach(s->position() - hv::Vec3{0, LevelKit::kSeatHeight, 0}, 0.9f, s->path());
  // The locker itself is not a place to stand, so its Front child is tested, and with a tight
  // radius of 0.3 m.
  for (hv::Transform* l : children(at(school, "MainBuilding/Lockers"))) reach(l->find("Front")->position(), 0.3f, l->path());
  for (const char* p : {"MainBuilding/Rooftop/PushPoint", "Annex/Roof/LooseFence/LeanNpc", "TennisTables",
                        "Incinerator/Front", "Exit/NPCGoHome", "SpawnBoxes/Students", "KidnappingBoxPlace"}) {
    // The origin may float above the ground, so only its x and z are kept and the height comes
    // from the floor below it.
    hv::Vec3 v = at(school, p)->position();
    reach({v.x, floorUnder(*school, v), v.z}, 0.5f, p);
  }
  for (const char* p : {"Sewer/DropPoint", "Annex/Roof/LooseFence/LeanPlayer", "SpawnBoxes/Teachers"}) {
    hv::Vec3 v = at(school, p)->position();
    reach({v.x, floorUnder(*school, v), v.z}, 0.5f, p);
  }
  // Rooms without a TeacherDesk are skipped. The desk's position is used as it is, so its origin
  // has to lie near floor level.
  for (hv::Transform* room : children(main))
    if (hv::Transform* t = room->find("TeacherDesk")) reach(t->position(), 1.2f, t->path());
}

TEST(Layouts, the_home_reaches_its_rooms_and_the_basement_stands_apart_below) {
  namespace P = places::GirlRoom;
  TestWorld w;
  hv::GameObject* home = buildHomeLevel(w.engine, nullptr);
  expectNear(at(home, "House/Hallway/BasementHatch/PlayerOut")->position(), P::kHousePlayerFromBasement);
  expectNear(at(home, "Basement/PlayerIn")->position(), P::kBasementPlayer);
  // Ties the arrival points to the right storey: the nearest floor below each one must be the
  // house floor or the basement floor at exactly its constant.
  EXPECT_NEAR(floorUnder(*home, P::kHousePlayerFromBasement), P::kHouseFloorTop, 1e-3f);
  EXPECT_NEAR(floorUnder(*home, P::kBasementPlayer), P::kBasementFloorTop, 1e-3f);
  EXPECT_NEAR(floorUnder(*home, P::kGuestSpawn), P::kHouseFloorTop, 1e-3f);
  // The first-day cups stand on the kitchen table.
  EXPECT_NEAR(floorUnder(*home, P::kCutsceneFirstCup), P::kCutsceneFirstCup.y, 0.03f);
  // The cat's places lie on free floor of the bedroom.
  hv::Transform* cats = at(home, "House/Bedroom/CatPlaces");
  for (hv::Transform* c : children(cats)) {
    hv::Vec3 p = c->position();
    // The floor must be the bedroom's own. A place put on a bed or a shelf would give a higher
    // value and fail.
    EXPECT_NEAR(floorUnder(*home, p), P::kHouseFloorTop, 1e-3f) << c->path();
    EXPECT_TRUE(clearAt(*home, {p.x, P::kHouseFloorTop, p.z}, 0.2f)) << c->path();
  }

  // One grid covers both the house and the basement. That is what gives the last check of this
  // test its meaning, since both nodes belong to the same grid.
  WalkGrid grid(*home, {-3.0f, -77.0f, 13.0f, -59.0f});
  int start = grid.nodeNear(at(home, "PlayerStart")->position(), 0.3f, 0.1f);
  ASSERT_GE(start, 0);
  for (const char* p : {"House/Kitchen/GuestSpawn", "House/Hallway/BasementHatch", "House/Hallway/HomeExit",
                        "House/Bathroom/Shower", "House/Bathroom/Sink", "House/Kitchen/FirstDayTriggerPlace"}) {
    SCOPED_TRACE(p);
    hv::Vec3 v = at(home, p)->position();
    // The height is replaced by the house floor, because triggers and fixtures can have their
    // origin above it.
    int n = grid.nodeNear({v.x, P::kHouseFloorTop, v.z}, 0.6f, 0.1f);
    EXPECT_TRUE(grid.connected(start, n));
  }
  int bed = grid.nodeNear({0.2f, P::kHouseFloorTop, -74.6f}, 0.5f, 0.1f);
  EXPECT_TRUE(grid.connected(start, bed));
  // The basement arrival point is 1 m above the floor, so 1 m is taken off to get the feet.
  int in = grid.nodeNear(P::kBasementPlayer - hv::Vec3{0, 1, 0}, 0.3f, 0.1f);
  // Aims 0.8 m to the -X side of the prisoner's place, at a spot where someone can stand next to
  // it.
  int prisoner = grid.nodeNear(at(home, "Basement/PrisonerPlace")->position() + hv::Vec3{-0.8f, 0, 0}, 0.4f, 0.1f);
  int out = grid.nodeNear(at(home, "Basement/BasementExit")->position(), 0.4f, 0.1f);
  EXPECT_TRUE(grid.connected(in, prisoner));
  EXPECT_TRUE(grid.connected(in, out));
  // No walking route may join the two storeys. A stair or a gap that linked them would turn this
  // true and fail the test.
  EXPECT_FALSE(grid.connected(start, in));
}

TEST(Layouts, the_town_reaches_every_shop_door_and_the_way_home) {
  TestWorld w;
  hv::GameObject* town = buildTownLevel(w.engine, nullptr);
  WalkGrid grid(*town, {-43.0f, -15.0f, 43.0f, 19.0f});
  int start = grid.nodeNear(at(town, "PlayerStart")->position(), 0.3f, 0.1f);
  ASSERT_GE(start, 0);
  for (const char* p : {"FashionStore/DoorTrigger", "ConvenienceStore/DoorTrigger", "Cafe/DoorTrigger", "TownExit/Trigger",
                        "Cafe/Clerk"}) {
    SCOPED_TRACE(p);
    hv::Vec3 v = at(town, p)->position();
    // The whole town is walked at height zero, so just x and z are taken from the place and the
    // height of a trigger box does not matter.
    EXPECT_TRUE(grid.connected(start, grid.nodeNear({v.x, 0, v.z}, 0.8f, 0.1f)));
  }
  // The door triggers sit outside their shops, on the street side.
  for (const char* s : {"FashionStore", "ConvenienceStore", "Cafe"})
    EXPECT_LT(at(town, std::string(s) + "/DoorTrigger")->position().z, 6.0f) << s;
}

// Cameras of the cutscenes and the menu look at places where someone stands, on open floor.
TEST(Layouts, each_shot_of_the_opening_the_menu_and_the_town_cutscene_faces_someone_standing_free) {
  TestWorld w;
  // Gives the angle in degrees between where the transform looks and where the target lies, seen
  // from above. Heights are dropped, so a tilted camera still counts as facing: looking along +Z
  // at a target offset by (1, 5, 1) gives 45. The two must not share the same x and z, or there is
  // no direction to measure.
  auto facing = [](hv::Transform* cam, hv::Vec3 target) {
    hv::Vec3 f = cam->rotation() * hv::Vec3::forward();
    hv::Vec3 d = target - cam->position();
    f.y = d.y = 0;
    return hv::Vec3::angle(f, d);
  };
  hv::GameObject* lib = buildLibraryLevel(w.engine, nullptr);
  // Collects the stands already visited. Comparing each new one with those before it covers every
  // pair once, so no two characters stand within 0.6 m of each other.
  std::vector<hv::Vec3> stands;
  for (const auto& s : places::LibraryScene::kCharacterShots) {
    SCOPED_TRACE(s.name);
    hv::Transform* stand = at(lib, std::string("CharacterPlaces/") + s.name);
    hv::Transform* cam = at(lib, std::string("CharacterShots/") + s.name);
    expectNear(cam->position(), s.cameraPosition);
    EXPECT_LT(facing(cam, stand->position()), 1.0f);
    EXPECT_TRUE(clearAt(*lib, stand->position(), 0.25f));
    EXPECT_NEAR(floorUnder(*lib, stand->position()), places::LibraryScene::kFloorTop, 1e-3f);
    EXPECT_LT(facing(stand, cam->position()), 1.0f);  // and looks back at it
    for (hv::Vec3 o : stands) EXPECT_GT(hv::Vec3::distance(o, stand->position()), 0.6f);
    stands.push_back(stand->position());
    // This one camera takes in the whole group, so a character may be up to 60 degrees off its
    // centre line, while a character's own shot allows less than 1.
    EXPECT_LT(facing(at(lib, "SecondPartCamera"), stand->position()), 60.0f);
  }

  hv::GameObject* menu = buildMenuLevel(w.engine, nullptr);
  hv::Vec3 model = at(menu, "ShowcaseModel")->position();
  EXPECT_LT(facing(at(menu, "ShowcaseCamera"), model), 1.0f);
  EXPECT_NEAR(floorUnder(*menu, model), places::MainMenuAlt::kShowcaseFloorTop, 1e-3f);
  // The trees' constant is itself a ground position, so the floor beneath it must be at the
  // constant's own height.
  EXPECT_NEAR(floorUnder(*menu, places::MainMenuAlt::kSnowyTrees), places::MainMenuAlt::kSnowyTrees.y, 1e-3f);

  hv::GameObject* corner = buildTownCutsceneLevel(w.engine, nullptr);
  EXPECT_LT(facing(at(corner, "Shots/Rudvik"), at(corner, "Places/Rudvik Paldrane")->position()), 1.0f);
  EXPECT_LT(facing(at(corner, "Shots/Senpai"), at(corner, "Places/Adelrik Prane")->position()), 1.0f);
  hv::Vec3 player = places::TownSceneCutscene::kPlayerCharacter;
  // The player only has to be within 35 degrees of the centre line here, where the other two shots
  // must point straight at their character.
  EXPECT_LT(facing(at(corner, "Shots/PlayerCharacter"), player), 35.0f);
  EXPECT_NEAR(floorUnder(*corner, player), player.y, 1e-3f);
  for (const char* p : {"Places/Rudvik Paldrane", "Places/Adelrik Prane", "Places/PlayerCharacter"})
    EXPECT_TRUE(clearAt(*corner, at(corner, p)->position(), 0.3f)) << p;
}

// The renderer skips what lies inside a shell of the school when none of the shell's openings
// shows it, so a gap in a shell's sides that is not listed as an opening would hide what can be
// seen through it: every point of every side must be solid structure or a listed opening.
TEST(Layouts, every_side_of_the_schools_building_shells_is_structure_or_a_listed_opening) {
  TestWorld w;
  hv::GameObject* school = buildSchoolLevel(w.engine, nullptr);
  // Only structure counts as solid. Glass and furniture are left out, so a glazed window must be
  // listed as an opening of the shell to pass.
  std::vector<hv::Bounds> solid;
  for (GreyboxShape* s : school->getComponentsInChildren<GreyboxShape>())
    if (s->role == PieceRole::Structure) solid.push_back(s->worldBounds());
  // The slack of 1 mm lets a point that lies exactly on a face count as inside despite rounding.
  // Sampled points lie on the faces of the shell, where this happens often.
  auto holds = [](const hv::Bounds& b, const hv::Vec3& p) {
    const hv::Vec3 lo = b.min(), hi = b.max();
    constexpr float slack = 1e-3f;
    return p.x >= lo.x - slack && p.x <= hi.x + slack && p.y >= lo.y - slack && p.y <= hi.y + slack && p.z >= lo.z - slack &&
           p.z <= hi.z + slack;
  };
  // Returns a reference, so the loops below can read and also set a coordinate chosen by number: 0
  // is x, 1 is y and 2 is z.
  auto axis = [](hv::Vec3& v, int k) -> float& { return k == 0 ? v.x : k == 1 ? v.y : v.z; };
  const auto shells = school->getComponentsInChildren<hv::OccluderShell>();
  // Both buildings' storeys, and the ground storey's four classrooms and staff room.
  ASSERT_EQ(shells.size(), 9u);
  // Spacing of the samples in metres. A gap narrower than this can fall between two samples, and a
  // smaller step costs many more points per side.
  constexpr float step = 0.25f;
  for (const hv::OccluderShell* shell : shells) {
    hv::Vec3 lo = shell->box.min(), hi = shell->box.max();
    // Three axes with a low and a high side each give the six faces of the box.
    for (int k = 0; k < 3; ++k)
      for (int side = 0; side < 2; ++side) {
        // Fixes the coordinate along axis k to the face being checked. The sampling loops change
        // just the other two, so p stays on this face throughout.
        hv::Vec3 p = side == 0 ? lo : hi;
        hv::Bounds plane = shell->box;
        // Flattens a copy of the box onto the face. For a box from 0 to 10 in x, the high side
        // gets centre 10 and half size 0 in x and keeps its full size in y and z.
        axis(plane.center, k) = axis(p, k);
        axis(plane.extents, k) = 0;
        // Only pieces touching this side can cover it.
        std::vector<hv::Bounds> near;
        for (const hv::Bounds& b : solid) {
          // Two boxes touch when, on each axis, their centres are no further apart than the sum of
          // their half sizes. Half sizes of 2 and 0 with centres 1.9 apart touch; 2.1 apart they
          // do not.
          const hv::Vec3 d = b.center - plane.center, r = b.extents + plane.extents;
          if (std::fabs(d.x) <= r.x + 1e-3f && std::fabs(d.y) <= r.y + 1e-3f && std::fabs(d.z) <= r.z + 1e-3f) near.push_back(b);
        }
        // The two axes that span the face. For k = 1, the y axis, they are z and x.
        const int u = (k + 1) % 3, v = (k + 2) % 3;
        int open = 0;
        hv::Vec3 firstOpen;
        // Samples sit in the middle of each cell, so a side from 0 to 1 is tested at 0.125, 0.375,
        // 0.625 and 0.875. This keeps them off the edges, where a piece of the neighbouring face
        // could cover them.
        for (float a = axis(lo, u) + step * 0.5f; a < axis(hi, u); a += step)
          for (float b = axis(lo, v) + step * 0.5f; b < axis(hi, v); b += step) {
            axis(p, u) = a;
            axis(p, v) = b;
            auto covers = [&](const hv::Bounds& x) { return holds(x, p); };
            if (std::any_of(near.begin(), near.end(), covers) || std::any_of(shell->openings.begin(), shell->openings.end(), covers))
              continue;
            // Counts every open sample but keeps only the first position, so a large gap gives one
            // message per face with a spot to look at.
            if (open++ == 0) firstOpen = p;
          }
        EXPECT_EQ(open, 0) << "an unlisted gap in the shell around " << shell->box.center.x << "," << shell->box.center.y << ","
                           << shell->box.center.z << " at " << firstOpen.x << "," << firstOpen.y << "," << firstOpen.z;
      }
  }
}
