// The library of the opening ("LibraryScene"): a reading room with shelves along the walls;
// the six playable characters stand in an arc, each in front of the camera pose that shows
// them.
//
// Places, under the level root "Library":
//   CharacterShots/{character name} (camera poses), SecondPartCamera,
//   CharacterPlaces/{character name} (where each stands, facing its camera), ReadingTable.
#include <string>

#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"

namespace content {

namespace {
namespace P = places::LibraryScene;
// How far in front of its camera a character stands.
constexpr float kStandDistance = 1.7f;
constexpr Rect kRoom{-12.0f, -6.0f, 6.0f, 8.0f};
}  // namespace

hv::GameObject* buildLibraryLevel(hv::Engine& engine, hv::Transform* parent) {
  hv::Engine::AwakeBatch batch(engine);
  LevelKit lib = LevelKit(engine, parent).group("Library");
  const float f = P::kFloorTop;
  lib.floor("Floor", kRoom, f, palette::kWoodFloor, 0.2f)->setTag(kWoodTag);
  lib.floor("Ceiling", kRoom, f + 4.2f, palette::kWall, 0.2f);
  lib.wall("South", {kRoom.x0, kRoom.z0}, {kRoom.x1, kRoom.z0}, f, 4.0f,
           {WallOpening::window(4.0f, 2.0f, 1.0f, 3.2f), WallOpening::window(10.0f, 2.0f, 1.0f, 3.2f),
            WallOpening::window(15.0f, 2.0f, 1.0f, 3.2f)},
           0.3f, palette::kOuterWall);
  lib.wall("North", {kRoom.x0, kRoom.z1}, {kRoom.x1, kRoom.z1}, f, 4.0f, {WallOpening::door(9.0f, 1.6f, 2.6f)}, 0.3f,
           palette::kOuterWall);
  lib.wall("West", {kRoom.x0, kRoom.z0}, {kRoom.x0, kRoom.z1}, f, 4.0f, {}, 0.3f, palette::kOuterWall);
  lib.wall("East", {kRoom.x1, kRoom.z0}, {kRoom.x1, kRoom.z1}, f, 4.0f, {}, 0.3f, palette::kOuterWall);

  LevelKit shelves = lib.group("Shelves");
  for (int i = 0; i < 5; ++i)
    shelves.box("West" + std::to_string(i), {kRoom.x0 + 0.45f, f + 1.1f, -4.5f + 2.4f * static_cast<float>(i)},
                {0.5f, 2.2f, 2.2f}, palette::kFurniture, PieceRole::Furniture);
  for (int i = 0; i < 4; ++i)
    shelves.box("East" + std::to_string(i), {kRoom.x1 - 0.45f, f + 1.1f, -4.5f + 2.4f * static_cast<float>(i)},
                {0.5f, 2.2f, 2.2f}, palette::kFurniture, PieceRole::Furniture);
  lib.table("ReadingTable", {-8.0f, f, -3.0f}, 90.0f, {2.4f, 0.75f, 1.2f});

  LevelKit shots = lib.group("CharacterShots");
  LevelKit stands = lib.group("CharacterPlaces");
  for (const auto& s : P::kCharacterShots) {
    shots.anchor(s.name, s.cameraPosition, s.cameraRotation);
    hv::Vec3 fwd = s.cameraRotation * hv::Vec3::forward();
    fwd.y = 0;
    fwd = fwd.normalized();
    hv::Vec3 stand{s.cameraPosition.x + fwd.x * kStandDistance, f, s.cameraPosition.z + fwd.z * kStandDistance};
    stands.anchor(s.name, stand, hv::Quat::lookRotation(-fwd));
  }
  lib.anchor("SecondPartCamera", P::kSecondPartCamera, P::kSecondPartCameraRotation);
  return &lib.parent()->gameObject();
}

}  // namespace content
