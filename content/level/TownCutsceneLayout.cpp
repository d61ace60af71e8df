// The street corner of the town cutscene ("TownSceneCutscene"): the senpai waits and Rudvik
// smokes in front of the conversation camera; the player character appears across the street.
//
// Places, under the level root "TownCorner":
//   Shots/Rudvik, Shots/Senpai, Shots/PlayerCharacter (camera poses),
//   Places/Rudvik Paldrane, Places/Adelrik Prane, Places/PlayerCharacter.
#include "content/level/FixedPlaces.h"
#include "content/level/Layouts.h"
#include "content/level/LevelKit.h"

namespace content {

namespace {
namespace P = places::TownSceneCutscene;
// How far in front of the camera the two talkers stand.
constexpr float kTalkerDistance = 2.2f;

hv::Vec3 flatForward(const hv::Quat& q) {
  hv::Vec3 f = q * hv::Vec3::forward();
  f.y = 0;
  return f.normalized();
}
}  // namespace

hv::GameObject* buildTownCutsceneLevel(hv::Engine& engine, hv::Transform* parent) {
  hv::Engine::AwakeBatch batch(engine);
  LevelKit corner = LevelKit(engine, parent).group("TownCorner");
  const float f = P::kStreetTop;
  corner.floor("Street", {-25.0f, -20.0f, 25.0f, 25.0f}, f, palette::kPaving, 0.3f, PieceRole::Ground)->setTag(kGroundTag);
  LevelKit blocks = corner.group("Buildings");
  blocks.box("North", {0.0f, f + 4.0f, 21.0f}, {50.0f, 8.0f, 8.0f}, palette::kOuterWall);
  blocks.box("East", {21.0f, f + 4.0f, 0.0f}, {8.0f, 8.0f, 34.0f}, {0.8f, 0.72f, 0.66f});
  blocks.box("West", {-21.0f, f + 4.0f, 0.0f}, {8.0f, 8.0f, 34.0f}, {0.72f, 0.76f, 0.8f});
  corner.bench("Bench", {9.0f, f, -6.0f}, 0.0f);

  LevelKit shots = corner.group("Shots");
  shots.anchor("Rudvik", P::kConversationCamera, P::kRudvikShotRotation);
  shots.anchor("Senpai", P::kConversationCamera, P::kSenpaiShotRotation);
  shots.anchor("PlayerCharacter", P::kPlayerShotCamera, P::kPlayerShotRotation);

  LevelKit places = corner.group("Places");
  auto talker = [&](const char* name, const hv::Quat& shot) {
    hv::Vec3 fwd = flatForward(shot);
    hv::Vec3 p{P::kConversationCamera.x + fwd.x * kTalkerDistance, f, P::kConversationCamera.z + fwd.z * kTalkerDistance};
    places.anchor(name, p, hv::Quat::lookRotation(-fwd));
  };
  talker("Rudvik Paldrane", P::kRudvikShotRotation);
  talker("Adelrik Prane", P::kSenpaiShotRotation);
  places.anchor("PlayerCharacter", P::kPlayerCharacter, P::kPlayerCharacterRotation);
  return &corner.parent()->gameObject();
}

}  // namespace content
