// The menu's showcase ("MainMenuAlt"): a stage in a snowy clearing with a hill behind it.
//
// Places, under the level root "MenuStage":
//   ShowcaseModel (the shown character's pose), ShowcaseCamera, SnowyTreesPlace.
#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"

namespace content {

namespace {
namespace P = places::MainMenuAlt;
// The camera stands in front of the shown character at eye height.
constexpr float kCameraDistance = 2.6f;
constexpr float kCameraHeight = 1.35f;
}  // namespace

hv::GameObject* buildMenuLevel(hv::Engine& engine, hv::Transform* parent) {
  hv::Engine::AwakeBatch batch(engine);
  LevelKit menu = LevelKit(engine, parent).group("MenuStage");
  const float f = P::kShowcaseFloorTop;
  menu.floor("Ground", {-30.0f, -100.0f, 45.0f, -30.0f}, 0.0f, {0.92f, 0.94f, 0.97f}, 0.3f, PieceRole::Ground)->setTag(kGroundTag);
  menu.floor("Stage", {17.0f, -68.0f, 26.0f, -59.0f}, f, palette::kWoodFloor, 0.2f)->setTag(kWoodTag);
  // The hill the seasonal trees stand on.
  menu.box("Hill", {P::kSnowyTrees.x, P::kSnowyTrees.y * 0.5f, P::kSnowyTrees.z}, {16.0f, P::kSnowyTrees.y, 16.0f},
           {0.88f, 0.9f, 0.94f});
  menu.anchor("SnowyTreesPlace", P::kSnowyTrees);
  menu.wall("Backdrop", {27.0f, -70.0f}, {27.0f, -57.0f}, 0.0f, 5.0f, {}, 0.3f, palette::kOuterWall);
  menu.anchor("ShowcaseModel", P::kShowcaseModel, P::kShowcaseModelRotation);
  hv::Vec3 fwd = P::kShowcaseModelRotation * hv::Vec3::forward();
  fwd.y = 0;
  fwd = fwd.normalized();
  hv::Vec3 eye = P::kShowcaseModel + fwd * kCameraDistance + hv::Vec3{0, kCameraHeight, 0};
  hv::Vec3 target = P::kShowcaseModel + hv::Vec3{0, 1.1f, 0};
  menu.anchor("ShowcaseCamera", eye, hv::Quat::lookRotation(target - eye));
  return &menu.parent()->gameObject();
}

}  // namespace content
