// The home ("GirlRoom"): a flat on an upper storey (bedroom, kitchen, hallway, bathroom,
// living room) and, far below it, the basement, shown instead of the flat while the player
// is down there.
//
// Places, under the level root "Home":
//   House (the flat; shown while the player is upstairs), House/Bedroom/Bed,
//   House/Bedroom/CatPlaces (CatPlaceOne, CatPlaceTwo at the cat's local places),
//   House/Kitchen/KitchenTable, House/Kitchen/FirstDayTriggerPlace, House/Kitchen/GuestSpawn,
//   House/Kitchen/Cutscene (Guest, Player, FirstCup, SecondCup), House/Hallway/BasementHatch
//   (with Trigger and PlayerOut), House/Hallway/HomeExit (with GoToSchoolDoor),
//   House/Bathroom (Shower, Sink), House/LivingRoom, PlayerStart,
//   Basement (with PlayerIn, PrisonerPlace, BasementExit).
#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"

namespace content {
namespace {

namespace P = places::GirlRoom;
using hv::Vec3;

constexpr Rect kFlat{-2.0f, -76.0f, 12.0f, -60.0f};
constexpr float kF = P::kHouseFloorTop;
constexpr float kWallH = 2.8f;

// Sets a child's world pose after it was made under a moved parent.
hv::GameObject* placeAt(const LevelKit& k, const char* name, Vec3 p, hv::Quat q = {}) {
  hv::GameObject* g = k.anchor(name, {});
  g->transform().setPositionAndRotation(p, q);
  return g;
}

void buildFlat(const LevelKit& home) {
  LevelKit h = home.group("House");
  h.floor("Floor", kFlat, kF, palette::kWoodFloor, 0.3f)->setTag(kWoodTag);
  h.floor("Ceiling", kFlat, kF + kWallH + 0.2f, palette::kWall, 0.2f);

  LevelKit w = h.group("Walls");
  w.wall("South", {kFlat.x0, kFlat.z0}, {kFlat.x1, kFlat.z0}, kF, kWallH,
         {WallOpening::window(3.0f), WallOpening::window(10.0f)}, 0.25f, palette::kOuterWall);
  w.wall("North", {kFlat.x0, kFlat.z1}, {kFlat.x1, kFlat.z1}, kF, kWallH,
         {WallOpening::window(4.0f), WallOpening::window(11.0f)}, 0.25f, palette::kOuterWall);
  // The front door at the west end of the hallway.
  w.wall("West", {kFlat.x0, kFlat.z0}, {kFlat.x0, kFlat.z1}, kF, kWallH,
         {WallOpening::window(3.5f), WallOpening::door(-66.25f - kFlat.z0, 1.1f)}, 0.25f, palette::kOuterWall);
  w.wall("East", {kFlat.x1, kFlat.z0}, {kFlat.x1, kFlat.z1}, kF, kWallH,
         {WallOpening::window(4.0f), WallOpening::window(13.5f)}, 0.25f, palette::kOuterWall);
  // Hallway walls: the bedroom and kitchen to the south, the living room and bathroom north.
  w.wall("HallSouth", {kFlat.x0, -68.5f}, {kFlat.x1, -68.5f}, kF, kWallH,
         {WallOpening::door(1.0f - kFlat.x0, 1.0f), WallOpening::door(7.0f - kFlat.x0, 1.6f)});
  w.wall("HallNorth", {kFlat.x0, -64.0f}, {kFlat.x1, -64.0f}, kF, kWallH,
         {WallOpening::door(2.0f - kFlat.x0, 1.2f), WallOpening::door(9.0f - kFlat.x0, 1.0f)});
  w.wall("BedroomKitchen", {4.0f, kFlat.z0}, {4.0f, -68.5f}, kF, kWallH);
  w.wall("LivingBathroom", {6.0f, -64.0f}, {6.0f, kFlat.z1}, kF, kWallH);

  {
    LevelKit bed = h.group("Bedroom");
    bed.bed("Bed", {-0.6f, kF, -74.6f}, 0.0f);
    bed.table("StudyDesk", {2.9f, kF, -75.3f}, 0.0f, {1.2f, 0.75f, 0.6f});
    bed.chair("StudyChair", {2.9f, kF, -74.6f}, 180.0f);
    bed.box("Wardrobe", {-1.5f, kF + 1.0f, -70.0f}, {0.6f, 2.0f, 1.4f}, palette::kFurniture, PieceRole::Furniture);
    LevelKit cat = bed.group("CatPlaces", {0.5f, kF, -72.0f});
    cat.anchor("CatPlaceOne", P::kCatPlaceOneLocal);
    cat.anchor("CatPlaceTwo", P::kCatPlaceTwoLocal);
  }
  {
    LevelKit kit = h.group("Kitchen");
    kit.table("KitchenTable", {8.02f, kF, -71.35f}, 0.0f, {1.45f, 0.7f, 0.9f});
    kit.chair("ChairNorth", {8.2f, kF, -70.2f}, 180.0f);
    kit.chair("ChairWest", {6.95f, kF, -71.35f}, 90.0f);
    kit.box("Counter", {8.0f, kF + 0.45f, -75.55f}, {6.0f, 0.9f, 0.6f}, palette::kWall, PieceRole::Furniture);
    kit.box("Fridge", {11.4f, kF + 0.95f, -73.5f}, {0.7f, 1.9f, 0.7f}, palette::kWall, PieceRole::Furniture);
    kit.anchor("FirstDayTriggerPlace", {6.6f, kF, -69.4f});
    kit.anchor("GuestSpawn", P::kGuestSpawn);
    LevelKit cut = kit.group("Cutscene");
    cut.anchor("Guest", P::kCutsceneGuest, P::kCutsceneGuestRotation);
    cut.anchor("Player", P::kCutscenePlayer, P::kCutscenePlayerRotation);
    cut.anchor("FirstCup", P::kCutsceneFirstCup, P::kCutsceneFirstCupRotation);
    cut.anchor("SecondCup", P::kCutsceneSecondCup, P::kCutsceneSecondCupRotation);
  }
  {
    LevelKit hall = h.group("Hallway");
    // The hatch down to the basement, in the hallway floor next to where the player comes up.
    LevelKit hatch = hall.group("BasementHatch", {4.658f, kF, -65.6f});
    hatch.box("Lid", {0, 0.02f, 0}, {0.9f, 0.04f, 0.9f}, palette::kFurniture, PieceRole::Prop);
    hatch.trigger("Trigger", {0, 1.0f, 0}, {1.4f, 2.0f, 1.2f});
    placeAt(hatch, "PlayerOut", P::kHousePlayerFromBasement);
    LevelKit exit = hall.group("HomeExit", {kFlat.x0 + 0.6f, kF, -66.25f});
    exit.trigger("GoToSchoolDoor", {0, 1.0f, 0}, {1.0f, 2.0f, 1.4f});
    exit.doorFrame("Frame", {-0.6f, 0, 0}, 90.0f, 1.1f, 2.2f);
  }
  {
    LevelKit bath = h.group("Bathroom");
    bath.box("ShowerTray", {11.0f, kF + 0.03f, -61.0f}, {1.4f, 0.06f, 1.4f}, palette::kWall, PieceRole::Prop);
    bath.anchor("Shower", {11.0f, kF, -61.0f});
    bath.box("SinkUnit", {7.0f, kF + 0.42f, -60.5f}, {0.9f, 0.85f, 0.5f}, palette::kWall, PieceRole::Furniture);
    bath.anchor("Sink", {7.0f, kF, -61.1f}, 0.0f);
  }
  {
    LevelKit living = h.group("LivingRoom");
    living.bench("Sofa", {1.5f, kF, -62.0f}, 180.0f, 2.2f);
    living.table("LowTable", {1.5f, kF, -63.0f}, 0.0f, {1.2f, 0.4f, 0.6f});
  }
  home.anchor("PlayerStart", {2.0f, kF, -66.8f}, 90.0f);
}

void buildBasement(const LevelKit& home) {
  const Rect room{4.0f, -69.0f, 11.5f, -62.0f};
  const float f = P::kBasementFloorTop;
  LevelKit b = home.group("Basement");
  b.floor("Floor", room, f, palette::kPaving, 0.3f);
  b.floor("Ceiling", room, f + 2.8f, palette::kPaving, 0.2f);
  b.wall("South", {room.x0, room.z0}, {room.x1, room.z0}, f, 2.6f, {}, 0.3f, palette::kPaving);
  b.wall("North", {room.x0, room.z1}, {room.x1, room.z1}, f, 2.6f, {}, 0.3f, palette::kPaving);
  b.wall("West", {room.x0, room.z0}, {room.x0, room.z1}, f, 2.6f, {}, 0.3f, palette::kPaving);
  b.wall("East", {room.x1, room.z0}, {room.x1, room.z1}, f, 2.6f, {}, 0.3f, palette::kPaving);
  placeAt(b, "PlayerIn", P::kBasementPlayer, yawRotation(90.0f));
  // The prisoner sits chained facing the player's way in.
  LevelKit prisoner = b.group("PrisonerPlace", {10.2f, f, -65.75f}, 270.0f);
  prisoner.chair("Chair", {}, 0.0f);
  prisoner.box("ChainPost", {0, 1.0f, -0.5f}, {0.12f, 2.0f, 0.12f}, palette::kMetal, PieceRole::Furniture);
  LevelKit exit = b.group("BasementExit", {4.7f, f, -65.75f});
  exit.trigger("Trigger", {0, 1.0f, 0}, {1.0f, 2.0f, 1.6f});
  exit.doorFrame("Frame", {-0.55f, 0, 0}, 90.0f, 1.0f, 2.1f);
}

}  // namespace

hv::GameObject* buildHomeLevel(hv::Engine& engine, hv::Transform* parent) {
  hv::Engine::AwakeBatch batch(engine);
  LevelKit home = LevelKit(engine, parent).group("Home");
  buildFlat(home);
  buildBasement(home);
  return &home.parent()->gameObject();
}

}  // namespace content
