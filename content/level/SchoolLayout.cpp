// The school ("Game 1"). A main building of two storeys and a rooftop stands behind the front
// yard; the annex (gym below, club hall above, fenced roof) stands in the north-east of the
// grounds; the police investigation's set floats far off the grounds.
//
// Places others hook onto, under the level root "School":
//   PlayerStart, SpawnBoxes/Students, SpawnBoxes/Teachers, ControlledPuppetStart,
//   Desks/Classroom{A..H}_Desk{row}_{column} and Desks/StaffRoom_Desk{n} (origins at the seat
//   point; every desk is a direct child of Desks, where the hub binds desks to their owners),
//   MainBuilding/Classroom{A..H}/TeacherDesk,
//   MainBuilding/Lockers/Locker{n} (ids in that order), MainBuilding/Rooftop/PushPoint,
//   Annex/Roof/LooseFence (with LeanPlayer, UnscrewPlayer, LeanNpc, NpcTarget),
//   RestrictedAreas/{PrincipalsOffice, SecurityRoom, Faculty} (trigger volumes; the faculty
//   is the staff room past its desks),
//   PublicSeats/PublicSeat{n} (seat points, indexed in that order, each with its places
//   Place0..Place2, one sitter each), TennisTables,
//   Incinerator (with Front, Hatch and Switch), Sewer (with Cover and DropPoint), KidnappingBoxPlace,
//   KidnappingBox (with Crate), LimitedHidingSpots/{ToiletStall, BehindTheGym},
//   Exit (with GoHomeTrigger and NPCGoHome), Hedges, CrouchStructureTrigger (the sight cover
//   over the hedges, inactive), PoliceInvestigationSet (with AccusedSpot,
//   ParkingSpot, FoundWeaponPlaceholder, SetCamera).
#include <string>

#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"
#include "platform/render/OccluderShell.h"

namespace content {
namespace {

namespace P = places::Game1;
using hv::Vec2;
using hv::Vec3;

// Main building: footprint, storey levels (floor tops) and wall heights.
constexpr Rect kMain{-12.0f, -21.5f, 26.0f, 30.0f};
constexpr float kL0 = 0.02f;
constexpr float kL1 = 5.075f;
constexpr float kRoof = P::kMainRoofTop;
constexpr float kSlab = 0.25f;
constexpr float kCorridorWest = 6.0f, kCorridorEast = 10.0f;

// Annex: footprint and levels; its roof carries the loose fence.
constexpr Rect kAnnex{26.6f, 55.0f, 42.0f, 90.0f};
constexpr float kA0 = 0.02f;
constexpr float kA1 = P::kAnnexRoofTop * 0.5f;
constexpr float kARoof = P::kAnnexRoofTop;

// The grounds inside the school fence; the gate opens in the south side.
constexpr Rect kGrounds{-35.0f, -50.0f, 55.0f, 105.0f};
constexpr float kGateX = 8.0f, kGateWidth = 8.0f;

constexpr float kOuter = 0.3f;

// The hedges behind the front yard's benches, and the sight cover over them while crouching.
constexpr float kHedgeWestX = -10.6f, kHedgeEastX = 26.6f, kHedgeCentreZ = -36.0f;
constexpr float kHedgeLength = 16.0f, kHedgeDepth = 0.9f, kHedgeHeight = 1.0f;
constexpr float kCoverHeight = 1.3f;
constexpr hv::Color kHedgeGreen{0.18f, 0.38f, 0.16f};

struct Classroom {
  const char* name;
  Rect area;
  bool westOfCorridor;  // its board is on the west wall, else on the east wall
};

// Sixteen desks in four rows facing the board, a teacher's desk and the board itself.
void buildClassroom(const LevelKit& k, const LevelKit& desks, const Classroom& c, float floorTop) {
  LevelKit room = k.group(c.name);
  const std::string prefix = std::string(c.name) + "_Desk";
  float zc = c.area.centre().y;
  float front = c.westOfCorridor ? c.area.x0 : c.area.x1;
  float dir = c.westOfCorridor ? 1.0f : -1.0f;   // from the board into the room
  float facing = c.westOfCorridor ? 270.0f : 90.0f;  // students look at the board
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float x = front + dir * (3.6f + 1.5f * static_cast<float>(row));
      float z = zc + (static_cast<float>(col) - 1.5f) * 1.7f;
      desks.desk(prefix + std::to_string(row) + "_" + std::to_string(col), {x, floorTop, z}, facing);
    }
  room.table("TeacherDesk", {front + dir * 1.7f, floorTop, zc}, facing + 180.0f, {1.4f, 0.75f, 0.7f});
  room.box("Board", {front + dir * 0.2f, floorTop + 1.5f, zc}, {0.05f, 1.2f, 4.0f}, {0.15f, 0.3f, 0.2f},
           PieceRole::Furniture);
}

// The gaps of a storey's walls, collected as they are built, for the rooms' shells.
using Gaps = std::vector<hv::Bounds>;

// A wall along x = const from z0 to z1 with doors at the given z positions.
hv::GameObject* wallAlongZ(const LevelKit& k, const std::string& name, float x, float z0, float z1, float base,
                           float height, std::initializer_list<float> doorZs, float doorWidth = 1.4f, Gaps* gaps = nullptr) {
  std::vector<WallOpening> ops;
  for (float z : doorZs) ops.push_back(WallOpening::door(z - z0, doorWidth));
  if (gaps)
    for (const hv::Bounds& g : LevelKit::wallGaps({x, z0}, {x, z1}, base, height, ops, 0.2f)) gaps->push_back(g);
  return k.wall(name, {x, z0}, {x, z1}, base, height, ops);
}
hv::GameObject* wallAlongX(const LevelKit& k, const std::string& name, float z, float x0, float x1, float base,
                           float height, std::initializer_list<float> doorXs, float doorWidth = 1.4f, Gaps* gaps = nullptr) {
  std::vector<WallOpening> ops;
  for (float x : doorXs) ops.push_back(WallOpening::door(x - x0, doorWidth));
  if (gaps)
    for (const hv::Bounds& g : LevelKit::wallGaps({x0, z}, {x1, z}, base, height, ops, 0.2f)) gaps->push_back(g);
  return k.wall(name, {x0, z}, {x1, z}, base, height, ops);
}

// Windows every `spacing` metres along a wall of `length`, skipping stretches [skip0, skip1].
std::vector<WallOpening> windowsAlong(float length, float spacing, float sill, float head, float skip0 = -1,
                                      float skip1 = -1) {
  std::vector<WallOpening> ops;
  for (float s = spacing * 0.5f; s < length - 0.8f; s += spacing) {
    if (s + 0.9f > skip0 && s - 0.9f < skip1) continue;
    ops.push_back(WallOpening::window(s, 1.6f, sill, head));
  }
  return ops;
}

// A storey of a building as the renderer sees it from outside: a closed box through the middle
// of its outer walls and of the slabs below and above it, open where the walls' gaps and the
// slabs' stair holes are. The layouts build under an untransformed root, so the kit's space is
// the world.
struct Shell {
  hv::OccluderShell* shell;
  Shell(const LevelKit& building, Rect area, float bottom, float top)
      : shell(building.parent()->gameObject().addComponent<hv::OccluderShell>()) {
    shell->box = {{area.centre().x, (bottom + top) * 0.5f, area.centre().y},
                  {area.width() * 0.5f, (top - bottom) * 0.5f, area.depth() * 0.5f}};
  }
  // A hole through a slab of this thickness whose middle is at `y`.
  void hole(Rect r, float y, float slab) const {
    shell->openings.push_back({{r.centre().x, y, r.centre().y}, {r.width() * 0.5f, slab * 0.5f, r.depth() * 0.5f}});
  }
  // An outer wall, its gaps opened in the shell (and kept for the rooms along it).
  void wall(const LevelKit& k, const std::string& name, Vec2 a, Vec2 b, float base, float height,
            const std::vector<WallOpening>& openings, Gaps* gaps = nullptr) const {
    k.wall(name, a, b, base, height, openings, kOuter, palette::kOuterWall);
    for (const hv::Bounds& g : LevelKit::wallGaps(a, b, base, height, openings, kOuter)) {
      shell->openings.push_back(g);
      if (gaps) gaps->push_back(g);
    }
  }
  // A room walled on every side by walls whose gaps were collected: it opens through those
  // touching it (any gap on its sides touches it; one that only touches a corner is kept too).
  static void room(const LevelKit& building, Rect area, float bottom, float top, const Gaps& gaps) {
    const Shell r(building, area, bottom, top);
    const hv::Bounds& box = r.shell->box;
    for (const hv::Bounds& g : gaps) {
      const hv::Vec3 d = g.center - box.center, reach = g.extents + box.extents;
      if (std::fabs(d.x) <= reach.x + 0.01f && std::fabs(d.y) <= reach.y + 0.01f && std::fabs(d.z) <= reach.z + 0.01f)
        r.shell->openings.push_back(g);
    }
  }
};

// A railing around three sides of a stair hole, leaving the side where the flight arrives.
void railAround(const LevelKit& k, const std::string& name, Rect hole, float top, char openSide) {
  LevelKit r = k.group(name);
  if (openSide != 'S') r.fence("South", {hole.x0, hole.z0}, {hole.x1, hole.z0}, top, 1.0f);
  if (openSide != 'N') r.fence("North", {hole.x0, hole.z1}, {hole.x1, hole.z1}, top, 1.0f);
  if (openSide != 'W') r.fence("West", {hole.x0, hole.z0}, {hole.x0, hole.z1}, top, 1.0f);
  if (openSide != 'E') r.fence("East", {hole.x1, hole.z0}, {hole.x1, hole.z1}, top, 1.0f);
}

void buildMainBuilding(const LevelKit& school) {
  LevelKit m = school.group("MainBuilding");
  LevelKit desks = school.group("Desks");
  const float h0 = kL1 - kSlab - kL0;   // ground-storey walls stop under the upper slab
  const float h1 = kRoof - kSlab - kL1;

  // Stair wells: flight A climbs east from the ground floor, flight B climbs west to the roof.
  const float flightLen = LevelKit::stepCount(kL1 - kL0) * LevelKit::kStepTread;
  const Rect holeA{-10.5f, 14.5f, -10.5f + flightLen, 16.7f};
  const Rect holeB{-10.5f, 18.7f, -10.5f + flightLen, 20.9f};

  // ---- floors ----
  m.floor("GroundFloor", kMain, kL0, palette::kFloor, 0.1f)->setTag(kWoodTag);
  m.slab("UpperFloor", kMain, kL1, {holeA}, palette::kFloor, kSlab)->setTag(kWoodTag);
  m.slab("RoofDeck", kMain, kRoof, {holeB}, palette::kRoof, kSlab);

  // ---- outer walls, both storeys ----
  LevelKit outer = m.group("OuterWalls");
  const float southLen = kMain.width(), sideLen = kMain.depth();
  const float midL1 = kL1 - kSlab * 0.5f, midRoof = kRoof - kSlab * 0.5f;
  const Shell lower(m, kMain, kL0 - 0.05f, midL1), upper(m, kMain, midL1, midRoof);
  Gaps gaps0;
  lower.hole(holeA, midL1, kSlab);
  upper.hole(holeA, midL1, kSlab);
  upper.hole(holeB, midRoof, kSlab);
  // The entrance hall opens to the front yard over its whole middle, so the morning crowd
  // streams in without a choke point.
  {
    std::vector<WallOpening> s0 = windowsAlong(southLen, 4.0f, 0.9f, 2.4f, 9.5f, 30.75f);
    s0.push_back({(-1.5f + 17.75f) * 0.5f - kMain.x0, 17.75f + 1.5f, 0, h0, false});
    lower.wall(outer, "South0", {kMain.x0, kMain.z0}, {kMain.x1, kMain.z0}, kL0, h0, s0, &gaps0);
    upper.wall(outer, "South1", {kMain.x0, kMain.z0}, {kMain.x1, kMain.z0}, kL1, h1, windowsAlong(southLen, 4.0f, 0.9f, 2.4f));
    std::vector<WallOpening> n0 = windowsAlong(southLen, 4.0f, 0.9f, 2.4f, 16.0f, 24.0f);
    n0.push_back(WallOpening::door(8.0f - kMain.x0, 3.0f, 2.6f));
    lower.wall(outer, "North0", {kMain.x0, kMain.z1}, {kMain.x1, kMain.z1}, kL0, h0, n0, &gaps0);
    upper.wall(outer, "North1", {kMain.x0, kMain.z1}, {kMain.x1, kMain.z1}, kL1, h1, windowsAlong(southLen, 4.0f, 0.9f, 2.4f));
    lower.wall(outer, "West0", {kMain.x0, kMain.z0}, {kMain.x0, kMain.z1}, kL0, h0, windowsAlong(sideLen, 4.0f, 0.9f, 2.4f), &gaps0);
    upper.wall(outer, "West1", {kMain.x0, kMain.z0}, {kMain.x0, kMain.z1}, kL1, h1, windowsAlong(sideLen, 4.0f, 0.9f, 2.4f));
    std::vector<WallOpening> e0 = windowsAlong(sideLen, 4.0f, 0.9f, 2.4f, 3.5f, 7.5f);
    e0.push_back(WallOpening::door(-16.0f - kMain.z0, 2.0f, 2.6f));
    lower.wall(outer, "East0", {kMain.x1, kMain.z0}, {kMain.x1, kMain.z1}, kL0, h0, e0, &gaps0);
    upper.wall(outer, "East1", {kMain.x1, kMain.z0}, {kMain.x1, kMain.z1}, kL1, h1, windowsAlong(sideLen, 4.0f, 0.9f, 2.4f));
  }

  // ---- ground floor: entrance hall, corridor, classrooms A to D, stairs, toilets, staff room ----
  LevelKit g = m.group("GroundStorey");
  wallAlongX(g, "HallNorthWest", -10.0f, kMain.x0, kCorridorWest, kL0, h0, {}, 1.4f, &gaps0);
  wallAlongX(g, "HallNorthEast", -10.0f, kCorridorEast, kMain.x1, kL0, h0, {}, 1.4f, &gaps0);
  wallAlongZ(g, "CorridorWestSouth", kCorridorWest, -10.0f, 14.0f, kL0, h0, {-8.0f, 0.0f, 4.0f, 12.0f}, 1.4f, &gaps0);
  g.wall("CorridorWestStairs", {kCorridorWest, 14.0f}, {kCorridorWest, 22.0f}, kL0, h0, {WallOpening::door(4.0f, 3.0f, 2.6f)});
  wallAlongZ(g, "CorridorWestNorth", kCorridorWest, 22.0f, kMain.z1, kL0, h0, {26.0f});
  wallAlongZ(g, "CorridorEast", kCorridorEast, -10.0f, kMain.z1, kL0, h0, {-8.0f, 2.0f, 6.0f, 16.0f, 20.0f}, 1.4f, &gaps0);
  wallAlongX(g, "WestAB", 2.0f, kMain.x0, kCorridorWest, kL0, h0, {}, 1.4f, &gaps0);
  wallAlongX(g, "WestBStairs", 14.0f, kMain.x0, kCorridorWest, kL0, h0, {}, 1.4f, &gaps0);
  wallAlongX(g, "WestStairsToilets", 22.0f, kMain.x0, kCorridorWest, kL0, h0, {});
  wallAlongX(g, "EastCD", 4.0f, kCorridorEast, kMain.x1, kL0, h0, {}, 1.4f, &gaps0);
  wallAlongX(g, "EastDStaff", 18.0f, kCorridorEast, kMain.x1, kL0, h0, {}, 1.4f, &gaps0);
  // The ground storey's classrooms and staff room, each walled all round under the upper slab.
  for (Rect r : {Rect{kMain.x0, -10.0f, kCorridorWest, 2.0f}, Rect{kMain.x0, 2.0f, kCorridorWest, 14.0f},
                 Rect{kCorridorEast, -10.0f, kMain.x1, 4.0f}, Rect{kCorridorEast, 4.0f, kMain.x1, 18.0f},
                 Rect{kCorridorEast, 18.0f, kMain.x1, kMain.z1}})
    Shell::room(m, r, kL0 - 0.05f, midL1, gaps0);

  buildClassroom(m, desks, {"ClassroomA", {kMain.x0, -10.0f, kCorridorWest, 2.0f}, true}, kL0);
  buildClassroom(m, desks, {"ClassroomB", {kMain.x0, 2.0f, kCorridorWest, 14.0f}, true}, kL0);
  buildClassroom(m, desks, {"ClassroomC", {kCorridorEast, -10.0f, kMain.x1, 4.0f}, false}, kL0);
  buildClassroom(m, desks, {"ClassroomD", {kCorridorEast, 4.0f, kMain.x1, 18.0f}, false}, kL0);
  m.anchor("EntranceHall", {8.0f, kL0, -16.0f});
  m.anchor("Corridor", {8.0f, kL0, 10.0f});
  m.anchor("Toilets", {-3.0f, kL0, 26.0f});

  // The staff room keeps its middle clear: the teachers appear there in the morning.
  {
    LevelKit staff = m.group("StaffRoom");
    int n = 0;
    auto staffDesk = [&](Vec3 p, float yaw) { desks.desk("StaffRoom_Desk" + std::to_string(n++), p, yaw); };
    for (float z : {20.0f, 23.0f, 26.0f}) {
      staffDesk({12.2f, kL0, z}, 90.0f);
      staffDesk({15.6f, kL0, z}, 270.0f);
    }
    for (float x : {18.0f, 20.5f, 23.0f}) staffDesk({x, kL0, 28.6f}, 0.0f);
    staff.table("MeetingTable", {24.6f, kL0, 21.0f}, 0.0f, {1.2f, 0.75f, 2.4f});
  }

  // Lockers line the entrance hall: down the west wall, then along the north wall's east part.
  {
    LevelKit lockers = m.group("Lockers");
    int n = 0;
    for (float z = -20.7f; z <= -10.9f; z += 0.6f)
      lockers.locker("Locker" + std::to_string(n++), {kMain.x0 + 0.5f, kL0, z}, 90.0f);
    for (float x = 11.0f; x <= 25.3f; x += 0.6f)
      lockers.locker("Locker" + std::to_string(n++), {x, kL0, -10.45f}, 180.0f);
  }

  // ---- stairs ----
  {
    LevelKit st = m.group("Stairwell");
    st.stairs("FlightToUpper", {holeA.x0, kL0, (holeA.z0 + holeA.z1) * 0.5f}, 90.0f, kL1 - kL0, 2.0f);
    st.stairs("FlightToRoof", {holeB.x1, kL1, (holeB.z0 + holeB.z1) * 0.5f}, 270.0f, kRoof - kL1, 2.0f);
    railAround(st, "UpperRail", holeA, kL1, 'E');
    railAround(st, "RoofRail", holeB, kRoof, 'W');
  }

  // ---- upper floor: classrooms E to H, club room, art room, library, music room ----
  LevelKit u = m.group("UpperStorey");
  wallAlongZ(u, "CorridorWestSouth", kCorridorWest, kMain.z0, 14.0f, kL1, h1, {-19.5f, -10.0f, -5.5f, 4.0f, 8.0f});
  u.wall("CorridorWestStairs", {kCorridorWest, 14.0f}, {kCorridorWest, 22.0f}, kL1, h1, {WallOpening::door(4.0f, 3.0f, 2.6f)});
  wallAlongZ(u, "CorridorWestNorth", kCorridorWest, 22.0f, kMain.z1, kL1, h1, {26.0f});
  wallAlongZ(u, "CorridorEast", kCorridorEast, kMain.z0, kMain.z1, kL1, h1, {-19.5f, -10.0f, -5.5f, 4.0f, 8.0f, 16.0f, 20.0f, 28.0f});
  wallAlongX(u, "WestEF", -7.5f, kMain.x0, kCorridorWest, kL1, h1, {});
  wallAlongX(u, "WestFClub", 6.0f, kMain.x0, kCorridorWest, kL1, h1, {});
  wallAlongX(u, "WestClubStairs", 14.0f, kMain.x0, kCorridorWest, kL1, h1, {});
  wallAlongX(u, "WestStairsArt", 22.0f, kMain.x0, kCorridorWest, kL1, h1, {});
  wallAlongX(u, "EastGH", -7.5f, kCorridorEast, kMain.x1, kL1, h1, {});
  wallAlongX(u, "EastHLibrary", 6.0f, kCorridorEast, kMain.x1, kL1, h1, {});
  wallAlongX(u, "EastLibraryMusic", 18.0f, kCorridorEast, kMain.x1, kL1, h1, {});
  buildClassroom(m, desks, {"ClassroomE", {kMain.x0, kMain.z0, kCorridorWest, -7.5f}, true}, kL1);
  buildClassroom(m, desks, {"ClassroomF", {kMain.x0, -7.5f, kCorridorWest, 6.0f}, true}, kL1);
  buildClassroom(m, desks, {"ClassroomG", {kCorridorEast, kMain.z0, kMain.x1, -7.5f}, false}, kL1);
  buildClassroom(m, desks, {"ClassroomH", {kCorridorEast, -7.5f, kMain.x1, 6.0f}, false}, kL1);
  {
    LevelKit lib = m.group("SchoolLibrary");
    for (int i = 0; i < 4; ++i)
      lib.box("Shelf" + std::to_string(i), {14.0f + 3.0f * static_cast<float>(i), kL1 + 1.0f, 12.0f}, {0.5f, 2.0f, 6.0f},
              palette::kFurniture, PieceRole::Furniture);
    lib.table("ReadingTable", {18.5f, kL1, 8.2f}, 90.0f, {2.4f, 0.75f, 1.2f});
  }
  m.anchor("ClubRoom", {-3.0f, kL1, 10.0f});
  m.anchor("ArtRoom", {-3.0f, kL1, 26.0f});
  // The upper floor's north-east corner: the security room by the corridor, the principal's
  // office behind it.
  wallAlongZ(u, "OfficePartition", 18.0f, 18.0f, kMain.z1, kL1, h1, {24.0f});
  {
    LevelKit restricted = school.group("RestrictedAreas");
    const float h = 3.0f;
    restricted.trigger("SecurityRoom", {14.0f, kL1 + h * 0.5f, 24.0f}, {7.6f, h, 11.6f});
    restricted.trigger("PrincipalsOffice", {22.0f, kL1 + h * 0.5f, 24.0f}, {7.6f, h, 11.6f});
    // The staff room past its desks, where the teachers gather.
    restricted.trigger("Faculty", {21.4f, kL0 + h * 0.5f, 24.0f}, {8.6f, h, 11.4f});
  }

  // ---- rooftop ----
  {
    LevelKit roof = m.group("Rooftop");
    roof.roofEdge("EdgeSouth", {kMain.x0, kMain.z0}, {kMain.x1, kMain.z0}, kRoof);
    roof.roofEdge("EdgeNorth", {kMain.x0, kMain.z1}, {kMain.x1, kMain.z1}, kRoof);
    roof.roofEdge("EdgeWest", {kMain.x0, kMain.z0}, {kMain.x0, kMain.z1}, kRoof);
    roof.roofEdge("EdgeEast", {kMain.x1, kMain.z0}, {kMain.x1, kMain.z1}, kRoof);
    roof.anchor("PushPoint", P::kRooftopPushVictim, hv::Quat::euler(P::kRooftopPushVictimEuler));
  }
}

void buildAnnex(const LevelKit& school) {
  LevelKit a = school.group("Annex");
  const float h0 = kA1 - kSlab - kA0, h1 = kARoof - kSlab - kA1;
  const float flightLen = LevelKit::stepCount(kA1 - kA0) * LevelKit::kStepTread;
  const Rect holeC{39.4f, 60.0f, 41.6f, 60.0f + flightLen};
  const Rect holeD{36.4f, 60.0f, 38.6f, 60.0f + flightLen};

  a.floor("GroundFloor", kAnnex, kA0, palette::kWoodFloor, 0.1f)->setTag(kWoodTag);
  a.slab("UpperFloor", kAnnex, kA1, {holeC}, palette::kFloor, kSlab)->setTag(kWoodTag);
  a.slab("RoofDeck", kAnnex, kARoof, {holeD}, palette::kRoof, kSlab);

  LevelKit w = a.group("OuterWalls");
  const float len = kAnnex.width(), side = kAnnex.depth();
  const float midA1 = kA1 - kSlab * 0.5f, midARoof = kARoof - kSlab * 0.5f;
  const Shell lower(a, kAnnex, kA0 - 0.05f, midA1), upper(a, kAnnex, midA1, midARoof);
  lower.hole(holeC, midA1, kSlab);
  upper.hole(holeC, midA1, kSlab);
  upper.hole(holeD, midARoof, kSlab);
  std::vector<WallOpening> s0 = windowsAlong(len, 4.0f, 1.2f, 2.6f, 5.5f, 9.5f);
  s0.push_back(WallOpening::door(34.0f - kAnnex.x0, 3.0f, 2.6f));
  lower.wall(w, "South0", {kAnnex.x0, kAnnex.z0}, {kAnnex.x1, kAnnex.z0}, kA0, h0, s0);
  upper.wall(w, "South1", {kAnnex.x0, kAnnex.z0}, {kAnnex.x1, kAnnex.z0}, kA1, h1, windowsAlong(len, 4.0f, 0.9f, 2.4f));
  lower.wall(w, "North0", {kAnnex.x0, kAnnex.z1}, {kAnnex.x1, kAnnex.z1}, kA0, h0, windowsAlong(len, 4.0f, 1.2f, 2.6f));
  upper.wall(w, "North1", {kAnnex.x0, kAnnex.z1}, {kAnnex.x1, kAnnex.z1}, kA1, h1, windowsAlong(len, 4.0f, 0.9f, 2.4f));
  std::vector<WallOpening> w0 = windowsAlong(side, 4.0f, 1.2f, 2.6f, 3.0f, 7.0f);
  w0.push_back(WallOpening::door(60.0f - kAnnex.z0, 2.4f, 2.6f));
  lower.wall(w, "West0", {kAnnex.x0, kAnnex.z0}, {kAnnex.x0, kAnnex.z1}, kA0, h0, w0);
  upper.wall(w, "West1", {kAnnex.x0, kAnnex.z0}, {kAnnex.x0, kAnnex.z1}, kA1, h1, windowsAlong(side, 4.0f, 0.9f, 2.4f));
  lower.wall(w, "East0", {kAnnex.x1, kAnnex.z0}, {kAnnex.x1, kAnnex.z1}, kA0, h0, windowsAlong(side, 4.0f, 1.2f, 2.6f));
  upper.wall(w, "East1", {kAnnex.x1, kAnnex.z0}, {kAnnex.x1, kAnnex.z1}, kA1, h1, windowsAlong(side, 4.0f, 0.9f, 2.4f));

  a.anchor("Gym", {32.0f, kA0, 75.0f});
  a.anchor("ClubHall", {32.0f, kA1, 75.0f});
  LevelKit st = a.group("Stairwell");
  st.stairs("FlightToUpper", {(holeC.x0 + holeC.x1) * 0.5f, kA0, holeC.z0}, 0.0f, kA1 - kA0, 2.0f);
  st.stairs("FlightToRoof", {(holeD.x0 + holeD.x1) * 0.5f, kA1, holeD.z1}, 180.0f, kARoof - kA1, 2.0f);
  railAround(st, "UpperRail", holeC, kA1, 'N');
  railAround(st, "RoofRail", holeD, kARoof, 'S');

  // The roof is fenced all round; one panel of the west fence can be unscrewed.
  LevelKit roof = a.group("Roof");
  const float fx = kAnnex.x0 + 0.1f;
  const float loose0 = 76.0f, loose1 = 78.4f;
  roof.fence("FenceWestSouth", {fx, kAnnex.z0}, {fx, loose0}, kARoof);
  roof.fence("FenceWestNorth", {fx, loose1}, {fx, kAnnex.z1}, kARoof);
  roof.fence("FenceSouth", {kAnnex.x0, kAnnex.z0 + 0.1f}, {kAnnex.x1, kAnnex.z0 + 0.1f}, kARoof);
  roof.fence("FenceNorth", {kAnnex.x0, kAnnex.z1 - 0.1f}, {kAnnex.x1, kAnnex.z1 - 0.1f}, kARoof);
  roof.fence("FenceEast", {kAnnex.x1 - 0.1f, kAnnex.z0}, {kAnnex.x1 - 0.1f, kAnnex.z1}, kARoof);
  hv::GameObject* loose = roof.fence("LooseFence", {fx, loose0}, {fx, loose1}, kARoof);
  LevelKit lf = roof.under(&loose->transform());
  // The fence's pieces sit in its own frame; its places are given in the world, so they are
  // set after parenting.
  auto worldAnchor = [&](const char* n, Vec3 p, hv::Quat q) {
    hv::GameObject* g = lf.anchor(n, {});
    g->transform().setPositionAndRotation(p, q);
  };
  worldAnchor("UnscrewPlayer", P::kLooseFenceUnscrewPlayer, yawRotation(P::kLooseFenceUnscrewYaw));
  worldAnchor("LeanPlayer", P::kLooseFenceLeanPlayer, yawRotation(P::kLooseFenceLeanYaw));
  worldAnchor("LeanNpc", P::kLooseFenceLeanNpc, hv::Quat::euler(P::kLooseFenceLeanNpcEuler));
  worldAnchor("NpcTarget", P::kLooseFenceLocation, yawRotation(P::kLooseFenceLeanYaw));
}

void buildGrounds(const LevelKit& school) {
  hv::GameObject* ground = school.floor("Grounds", kGrounds, 0.0f, palette::kGrass, 0.3f, PieceRole::Ground);
  ground->setTag(kGroundTag);

  LevelKit f = school.group("SchoolFence");
  const float fh = 2.2f;
  f.wall("South", {kGrounds.x0, kGrounds.z0}, {kGrounds.x1, kGrounds.z0}, 0.0f, fh,
         {WallOpening::door(kGateX - kGrounds.x0, kGateWidth, fh + 1.0f)}, 0.1f, palette::kFence);
  f.wall("North", {kGrounds.x0, kGrounds.z1}, {kGrounds.x1, kGrounds.z1}, 0.0f, fh, {}, 0.1f, palette::kFence);
  f.wall("West", {kGrounds.x0, kGrounds.z0}, {kGrounds.x0, kGrounds.z1}, 0.0f, fh, {}, 0.1f, palette::kFence);
  f.wall("East", {kGrounds.x1, kGrounds.z0}, {kGrounds.x1, kGrounds.z1}, 0.0f, fh, {}, 0.1f, palette::kFence);

  // The exit: the player's trigger in the gateway, the point NPCs walk to just inside it.
  {
    LevelKit exit = school.group("Exit", {kGateX, 0.0f, kGrounds.z0});
    exit.trigger("GoHomeTrigger", {0, 1.5f, 0.5f}, {kGateWidth, 3.0f, 1.5f});
    LevelKit npc = exit.group("NPCGoHome", {0, 0, 2.5f});
    npc.trigger("Trigger", {0, 1.0f, 0}, {3.0f, 2.0f, 3.0f});
  }

  // Public seats: benches round the front yard, by the annex and behind the main building.
  {
    LevelKit seats = school.group("PublicSeats");
    int n = 0;
    auto seat = [&](Vec3 p, float yaw) { seats.bench("PublicSeat" + std::to_string(n++), p, yaw); };
    for (float z : {-42.0f, -36.0f, -30.0f}) seat({-8.0f, 0.0f, z}, 90.0f);
    for (float z : {-42.0f, -36.0f, -30.0f}) seat({24.0f, 0.0f, z}, 270.0f);
    for (float x : {-4.0f, 2.0f, 14.0f, 20.0f}) seat({x, 0.0f, 40.0f}, 180.0f);
    for (float z : {66.0f, 72.0f}) seat({22.0f, 0.0f, z}, 90.0f);
  }

  // Hedges behind the yard's benches: low enough to be seen over standing, so a standing player
  // is seen through them; crouched behind one, the player is out of sight. The crouch blocker
  // holds a sight-blocking trigger over each hedge and is only switched on while the player
  // crouches.
  {
    LevelKit hedges = school.group("Hedges");
    LevelKit blocker = school.group(kCrouchStructureTrigger);
    int n = 0;
    for (float x : {kHedgeWestX, kHedgeEastX}) {
      const std::string name = "Hedge" + std::to_string(n++);
      const Vec3 centre{x, kHedgeHeight * 0.5f, kHedgeCentreZ};
      hedges.box(name, centre, {kHedgeDepth, kHedgeHeight, kHedgeLength}, kHedgeGreen, PieceRole::Furniture);
      hv::GameObject* cover = blocker.trigger(name + "Cover", {x, kCoverHeight * 0.5f, kHedgeCentreZ},
                                              {kHedgeDepth + 0.2f, kCoverHeight, kHedgeLength + 0.2f});
      cover->setLayer(hv::Layers::kStructure);
    }
    blocker.parent()->gameObject().setActive(false);
  }

  // Two tennis tables; the appointment's place is between them.
  {
    LevelKit t = school.group("TennisTables", {38.0f, 0.0f, 12.0f});
    t.table("TableOne", {-2.0f, 0.0f, 0.0f}, 0.0f, {1.525f, 0.76f, 2.74f}, {0.1f, 0.35f, 0.25f});
    t.table("TableTwo", {2.5f, 0.0f, 0.0f}, 0.0f, {1.525f, 0.76f, 2.74f}, {0.1f, 0.35f, 0.25f});
  }

  {
    LevelKit inc = school.group("Incinerator", {-25.0f, 0.0f, 80.0f});
    inc.box("Body", {0, 1.3f, 0}, {2.2f, 2.6f, 2.2f}, {0.35f, 0.3f, 0.28f}, PieceRole::Structure);
    inc.box("Chimney", {0.5f, 3.6f, 0.5f}, {0.5f, 2.0f, 0.5f}, {0.3f, 0.27f, 0.25f}, PieceRole::Structure);
    inc.anchor("Front", {0, 0, 1.9f}, 180.0f);
    // Where a body goes in, at the hatch, and the switch that lights it, beside the hatch.
    inc.anchor("Hatch", {0, 0.9f, 1.2f});
    inc.box("Switch", {0.9f, 1.2f, 1.15f}, {0.2f, 0.3f, 0.1f}, {0.7f, 0.15f, 0.1f}, PieceRole::Prop);
  }
  // Corners that hold a few bodies out of sight: a stall of the toilets, the gap behind the gym.
  {
    LevelKit spots = school.group("LimitedHidingSpots");
    spots.anchor("ToiletStall", {-5.0f, kL0, 27.5f});
    spots.anchor("BehindTheGym", {25.6f, 0.0f, 72.0f});
  }

  // The sewer's cover lies just in front of where the player stands to drop a body in.
  {
    LevelKit s = school.group("Sewer", {P::kSewerDropPlayer.x + 0.75f, 0.0f, P::kSewerDropPlayer.z});
    s.box("Cover", {0, 0.05f, 0}, {1.0f, 0.1f, 1.0f}, palette::kMetal, PieceRole::Prop);
    hv::GameObject* drop = s.anchor("DropPoint", {});
    drop->transform().setPositionAndRotation(P::kSewerDropPlayer, P::kSewerDropPlayerRotation);
  }

  // The caretaker's table just inside the gate, beside where the day starts: the screwdriver he
  // left on it is the first tool within a new player's reach.
  school.table("CaretakerTable", {9.6f, 0.0f, -43.0f}, 0.0f, {1.0f, 0.72f, 0.6f});

  school.anchor("KidnappingBoxPlace", {-20.0f, 0.0f, 84.0f});
  {
    LevelKit box = school.group("KidnappingBox", {-20.0f, 0.0f, 85.6f});
    box.box("Crate", {0, 0.45f, 0}, {1.4f, 0.9f, 0.9f}, palette::kFurniture, PieceRole::Furniture);
  }
  school.anchor("PlayerStart", {8.0f, 0.0f, -44.0f});
  {
    LevelKit spawn = school.group("SpawnBoxes");
    spawn.anchor("Students", (P::kStudentSpawnMin + P::kStudentSpawnMax) * 0.5f);
    spawn.anchor("Teachers", (P::kTeacherSpawnMin + P::kTeacherSpawnMax) * 0.5f);
  }
  school.anchor("ControlledPuppetStart", P::kControlledPuppetStart);
}

// The set the investigation screen stages its steps on: a floor and two backdrop walls.
void buildPoliceSet(const LevelKit& school) {
  namespace S = P::PoliceSet;
  LevelKit set = school.group("PoliceInvestigationSet");
  const Rect floor{-781.0f, -6.0f, -770.0f, 4.0f};
  set.floor("Floor", floor, S::kFloorTop, palette::kPaving, 0.3f);
  set.wall("BackWall", {floor.x0, floor.z1}, {floor.x1, floor.z1}, S::kFloorTop, 4.0f, {}, 0.2f);
  set.wall("SideWall", {floor.x0, floor.z0}, {floor.x0, floor.z1}, S::kFloorTop, 4.0f, {}, 0.2f);
  set.anchor("AccusedSpot", S::kAccusedSpot, S::kAccusedSpotRotation);
  set.anchor("ParkingSpot", S::kParkingSpot, S::kParkingSpotRotation);
  set.anchor("FoundWeaponPlaceholder", {-775.4f, S::kFloorTop + 0.05f, 0.4f});
  // In front of the set, facing the back wall as the staged people face the camera; far enough
  // back to take in the policemen, the outline and the witnesses by the back wall.
  set.anchor("SetCamera", {-775.5f, S::kFloorTop + 2.1f, -6.8f}, hv::Quat::lookRotation({0.0f, -1.5f, 7.5f}));
}

}  // namespace

hv::GameObject* buildSchoolLevel(hv::Engine& engine, hv::Transform* parent) {
  hv::Engine::AwakeBatch batch(engine);
  LevelKit school = LevelKit(engine, parent).group("School");
  buildGrounds(school);
  buildMainBuilding(school);
  buildAnnex(school);
  buildPoliceSet(school);
  return &school.parent()->gameObject();
}

}  // namespace content
