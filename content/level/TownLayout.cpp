// The town ("TownScene"): one street running east to west with three shopfronts on its north
// side and houses opposite. Each shop's door has a trigger volume in front of it.
//
// Places, under the level root "Town":
//   PlayerStart, TownExit (with Trigger), FashionStore, ConvenienceStore, Cafe (each with
//   DoorTrigger, Counter, Clerk; the fashion store also Shelves/Shelf{n}), Benches/Bench{n}.
#include <string>

#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"

namespace content {
namespace {

constexpr float kStreet = places::TownScene::kStreetTop;
constexpr Rect kStreetArea{-42.0f, -14.0f, 42.0f, 6.0f};

// A shop: a box of walls with a door in its south front, the door trigger just outside.
LevelKit buildShop(const LevelKit& town, const char* name, float x0, float x1, hv::Color colour) {
  const float z0 = 6.0f, z1 = 16.0f, h = 4.0f;
  const float doorX = (x0 + x1) * 0.5f;
  LevelKit s = town.group(name);
  s.floor("Floor", {x0, z0, x1, z1}, kStreet + 0.02f, palette::kFloor, 0.1f);
  s.floor("Roof", {x0, z0, x1, z1}, kStreet + h + 0.2f, palette::kRoof, 0.2f);
  s.wall("Front", {x0, z0}, {x1, z0}, kStreet, h,
         {WallOpening::window(2.0f, 2.4f, 0.6f, 2.6f), WallOpening::door(doorX - x0, 1.6f, 2.4f),
          WallOpening::window(x1 - x0 - 2.0f, 2.4f, 0.6f, 2.6f)},
         0.25f, colour);
  s.wall("Back", {x0, z1}, {x1, z1}, kStreet, h, {}, 0.25f, colour);
  s.wall("West", {x0, z0}, {x0, z1}, kStreet, h, {}, 0.25f, colour);
  s.wall("East", {x1, z0}, {x1, z1}, kStreet, h, {}, 0.25f, colour);
  s.trigger("DoorTrigger", {doorX, kStreet + 1.0f, z0 - 0.9f}, {2.0f, 2.0f, 1.2f});
  s.box("Counter", {doorX, kStreet + 0.5f, z1 - 2.0f}, {3.0f, 1.0f, 0.6f}, palette::kFurniture, PieceRole::Furniture);
  s.anchor("Clerk", {doorX, kStreet + 0.02f, z1 - 1.2f}, 180.0f);
  return s;
}

}  // namespace

hv::GameObject* buildTownLevel(hv::Engine& engine, hv::Transform* parent) {
  hv::Engine::AwakeBatch batch(engine);
  LevelKit town = LevelKit(engine, parent).group("Town");
  town.floor("Street", kStreetArea, kStreet, palette::kPaving, 0.3f, PieceRole::Ground)->setTag(kGroundTag);
  town.floor("Pavement", {-42.0f, 6.0f, 42.0f, 18.0f}, kStreet, palette::kFloor, 0.3f, PieceRole::Ground);

  LevelKit fashion = buildShop(town, "FashionStore", -24.0f, -10.0f, {0.85f, 0.70f, 0.80f});
  LevelKit shelves = fashion.group("Shelves");
  for (int i = 0; i < 3; ++i)
    shelves.box("Shelf" + std::to_string(i), {-21.5f + 3.5f * static_cast<float>(i), kStreet + 0.8f, 11.0f},
                {1.8f, 1.6f, 0.5f}, palette::kFurniture, PieceRole::Furniture);
  buildShop(town, "ConvenienceStore", -6.0f, 6.0f, {0.70f, 0.82f, 0.88f});
  LevelKit cafe = buildShop(town, "Cafe", 10.0f, 24.0f, {0.88f, 0.80f, 0.62f});
  for (int i = 0; i < 3; ++i)
    cafe.table("Table" + std::to_string(i), {12.5f + 3.0f * static_cast<float>(i), kStreet + 0.02f, 10.0f}, 0.0f,
               {0.9f, 0.75f, 0.9f});

  // Houses across the street: plain blocks.
  LevelKit houses = town.group("Houses");
  for (int i = 0; i < 5; ++i) {
    float x = -32.0f + 16.0f * static_cast<float>(i);
    houses.box("House" + std::to_string(i), {x, kStreet + 3.0f, -20.0f}, {10.0f, 6.0f, 8.0f}, palette::kOuterWall);
  }
  town.wall("EdgeSouth", {-42.0f, -14.0f}, {42.0f, -14.0f}, kStreet, 1.2f, {}, 0.2f, palette::kFence);
  town.wall("EdgeNorth", {-42.0f, 18.0f}, {42.0f, 18.0f}, kStreet, 1.2f, {}, 0.2f, palette::kFence);
  town.wall("EdgeEast", {42.0f, -14.0f}, {42.0f, 18.0f}, kStreet, 1.2f, {}, 0.2f, palette::kFence);

  LevelKit benches = town.group("Benches");
  for (int i = 0; i < 4; ++i)
    benches.bench("Bench" + std::to_string(i), {-30.0f + 20.0f * static_cast<float>(i), kStreet, -11.5f}, 0.0f);

  // The way home, at the west end of the street.
  LevelKit exit = town.group("TownExit", {-41.0f, kStreet, -4.0f});
  exit.trigger("Trigger", {0, 1.0f, 0}, {1.6f, 2.0f, 20.0f});
  town.anchor("PlayerStart", {-37.0f, kStreet, -4.0f}, 90.0f);
  return &town.parent()->gameObject();
}

}  // namespace content
