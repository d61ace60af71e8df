#pragma once
// World poses the game's code places things at. The scene layouts are built around them, so a
// change here means moving the level with it. World frame: Y up, +Z forward, left-handed;
// rotations are quaternions (x, y, z, w) unless a name says Yaw or Euler (degrees).
//
// Heights: a character model and an NPC stand with their origin at their feet; the player
// object's origin sits about 1 m above its feet (the model hangs 0.97 m below it).
#include "platform/core/Math.h"

namespace content::places {

// ---- "Game 1": the school -------------------------------------------------------------------
namespace Game1 {

// Where students and story characters appear in the morning (uniform over the box, y fixed);
// the front yard and the open entrance hall of the main building.
inline constexpr hv::Vec3 kStudentSpawnMin{-0.5f, 0.5f, -37.5f};
inline constexpr hv::Vec3 kStudentSpawnMax{16.75f, 0.5f, -14.0f};
// Where the teachers appear: the staff room.
inline constexpr hv::Vec3 kTeacherSpawnMin{18.0f, 0.5f, 21.75f};
inline constexpr hv::Vec3 kTeacherSpawnMax{23.0f, 0.5f, 24.75f};

// The cursed prisoner brought to school as a puppet stands here, in the entrance hall.
inline constexpr hv::Vec3 kControlledPuppetStart{-4.75f, 0.75f, -15.25f};

// The rooftop push: the victim stands here at the south parapet of the main roof, facing
// south (away from the roof); the pusher stands 0.9 m behind it and 0.98 m higher.
inline constexpr hv::Vec3 kRooftopPushVictim{0.0f, 10.15f, -20.8f};
inline constexpr hv::Vec3 kRooftopPushVictimEuler{0.0f, 180.0f, 0.0f};
inline constexpr float kRooftopPushPlayerBehind = 0.9f;
inline constexpr float kRooftopPushPlayerUp = 0.98f;
// The push camera's pose relative to the player, with its field of view.
inline constexpr hv::Vec3 kRooftopPushCameraLocal{0.448f, 0.4629f, 1.4049f};
inline constexpr hv::Quat kRooftopPushCameraLocalRotation{0.0097f, -0.978f, 0.0469f, 0.2028f};
inline constexpr float kRooftopPushCameraFov = 40.0f;
// The main roof deck (the push victim's feet) and its south edge.
inline constexpr float kMainRoofTop = 10.15f;

// The loose fence at the west edge of the annex roof.
inline constexpr hv::Vec3 kLooseFenceLocation{27.128f, 9.966f, 77.655f};  // where a led NPC walks to
inline constexpr hv::Vec3 kLooseFenceUnscrewPlayer{27.2485f, 9.988f, 76.557f};
inline constexpr float kLooseFenceUnscrewYaw = 270.0f;
inline constexpr hv::Vec3 kLooseFenceLeanPlayer{27.128f, 9.965f, 76.5576f};
inline constexpr float kLooseFenceLeanYaw = 270.0f;
// The NPC leaning on the loose fence before it falls.
inline constexpr hv::Vec3 kLooseFenceLeanNpc{27.128f, 8.966f, 77.655f};
inline constexpr hv::Vec3 kLooseFenceLeanNpcEuler{0.0f, 270.0f, 0.0f};
// The annex roof deck the fence stands on (the leaning NPC's feet).
inline constexpr float kAnnexRoofTop = 8.966f;

// The sewer in the back yard: the player stands here, facing east, to drop a body in.
inline constexpr hv::Vec3 kSewerDropPlayer{37.76f, 1.0942f, 96.26f};
inline constexpr hv::Quat kSewerDropPlayerRotation{0.0f, 0.7071f, 0.0f, 0.7071f};
// The camera's pose relative to the player while the body goes in.
inline constexpr hv::Vec3 kSewerCameraLocal{-0.557f, -0.516f, 0.62f};
inline constexpr hv::Quat kSewerCameraLocalRotation{-0.0635f, 0.8975f, 0.1378f, 0.4141f};

// The police investigation's set, far off the school grounds. Rotations as stored.
namespace PoliceSet {
inline constexpr hv::Vec3 kAccusedSpot{-775.546f, 545.6f, -3.1303f};
inline constexpr hv::Quat kAccusedSpotRotation{0.0f, 0.994f, 0.107f, 0.0f};
// Below the set: where the player model and the framed student wait between steps.
inline constexpr hv::Vec3 kParkingSpot{-775.6359f, 500.5f, -1.997f};
inline constexpr hv::Quat kParkingSpotRotation{0.0f, 0.1909f, 0.0f, 0.981f};
inline constexpr float kFloorTop = 545.5f;

// Arrival (all three walk in); Outgo uses the first two again.
inline constexpr hv::Vec3 kArrivalP1{-776.1f, 545.5f, -1.2489f};
inline constexpr hv::Quat kArrivalP1Rotation{0.0f, -0.965f, 0.0f, 0.2588f};
inline constexpr hv::Vec3 kArrivalP2{-775.1f, 545.5f, -1.875f};
inline constexpr hv::Quat kArrivalP2Rotation{0.0f, -0.9659f, 0.0f, 0.2588f};
inline constexpr hv::Vec3 kArrivalP3{-775.729f, 545.5f, -1.889f};
inline constexpr hv::Quat kArrivalP3Rotation{0.0f, -0.9659f, 0.0f, 0.2588f};

// The body's chalk outline.
inline constexpr hv::Vec3 kCrimeContour{-775.3114f, 544.8866f, 1.0704f};
inline constexpr hv::Quat kCrimeContourRotation{-0.6546f, 0.3462f, 0.32f, 0.5908f};

// The policemen when a search found nothing (also for a tranquilised student).
inline constexpr hv::Vec3 kNothingFoundP1{-776.3829f, 545.565f, -2.3672f};
inline constexpr hv::Quat kNothingFoundP1Rotation{0.0f, -0.932f, 0.0f, -0.36f};
inline constexpr hv::Vec3 kNothingFoundP2{-774.7509f, 545.565f, -2.5149f};
inline constexpr hv::Quat kNothingFoundP2Rotation{0.0f, -0.9169f, 0.0f, 0.398f};
inline constexpr hv::Vec3 kNothingFoundP3{-775.527f, 545.565f, -3.241f};
inline constexpr hv::Quat kNothingFoundP3Rotation{0.0f, 0.0f, 0.0f, -1.0f};

inline constexpr hv::Vec3 kKidnappingBox{-775.0f, 545.25f, 0.0f};
inline constexpr hv::Quat kKidnappingBoxRotation{0.0f, -0.499f, 0.0f, 0.866f};
// The framed student's bag.
inline constexpr hv::Vec3 kFramedBag{-775.729f, 545.5f, -1.889f};
inline constexpr hv::Quat kFramedBagRotation{-0.5748f, 0.4117f, 0.4117f, 0.5748f};
inline constexpr hv::Vec3 kCameraProp{-775.6699f, 546.0999f, 0.2393f};
inline constexpr hv::Quat kCameraPropRotation{-0.6547f, -0.2131f, -0.1976f, 0.6977f};
inline constexpr hv::Vec3 kDetectorProp{-775.546f, 545.65f, -1.05f};
inline constexpr hv::Quat kDetectorPropRotation{-0.5748f, 0.4117f, 0.4117f, 0.5748f};

// Witnesses accuse: the policemen, then up to five witness models.
inline constexpr hv::Vec3 kAccusationP1{-773.8983f, 545.5f, 0.6057f};
inline constexpr hv::Quat kAccusationP1Rotation{0.0f, -0.8928f, 0.0f, 0.4503f};
inline constexpr hv::Vec3 kAccusationP2{-773.5841f, 545.5f, -1.353f};
inline constexpr hv::Quat kAccusationP2Rotation{0.0f, -0.6218f, 0.0f, 0.7831f};
inline constexpr hv::Vec3 kAccusationP3{-773.38f, 545.5f, -0.3085f};
inline constexpr hv::Quat kAccusationP3Rotation{0.0f, -0.7933f, 0.0f, 0.6087f};
inline constexpr hv::Vec3 kWitnesses[5] = {{-775.9473f, 545.5f, -0.057f},
                                           {-776.7896f, 545.5f, -1.5959f},
                                           {-776.6892f, 545.5f, -0.4761f},
                                           {-777.6892f, 545.5f, -0.73f},
                                           {-777.6977f, 545.5f, 1.266f}};
inline constexpr hv::Quat kWitnessRotations[5] = {{0.0f, -0.8881f, 0.0f, -0.4595f},
                                                  {0.0f, -0.7083f, 0.0f, -0.7058f},
                                                  {0.0f, -0.8267f, 0.0f, -0.5625f},
                                                  {0.0f, -0.8267f, 0.0f, -0.5625f},
                                                  {0.0f, -0.9167f, 0.0f, -0.3994f}};

// The arrest.
inline constexpr hv::Vec3 kArrestP1{-776.1849f, 545.5f, -1.014f};
inline constexpr hv::Quat kArrestP1Rotation{0.0f, 0.923f, 0.0f, 0.382f};
inline constexpr hv::Vec3 kArrestP2{-775.283f, 545.5f, -1.0429f};
inline constexpr hv::Quat kArrestP2Rotation{0.0f, -0.9659f, 0.0f, 0.258f};
inline constexpr hv::Vec3 kArrestP3{-774.719f, 545.5f, -1.857f};
inline constexpr hv::Quat kArrestP3Rotation{0.0f, -0.608f, 0.0f, 0.7933f};
inline constexpr hv::Vec3 kArrested{-775.6359f, 545.5f, -1.997f};
inline constexpr hv::Quat kArrestedRotation{0.0f, 0.1909f, 0.0f, 0.981f};

// The policemen leave.
inline constexpr hv::Vec3 kOutgoP1{-776.1f, 545.5f, -1.2489f};
inline constexpr hv::Vec3 kOutgoP2{-775.1f, 545.5f, -1.875f};
inline constexpr hv::Vec3 kOutgoP3{-775.354f, 545.5f, -1.2394f};
inline constexpr hv::Quat kOutgoRotation{0.0f, 0.2588f, 0.0f, 0.9659f};
}  // namespace PoliceSet

}  // namespace Game1

// ---- "GirlRoom": the home ---------------------------------------------------------------------
namespace GirlRoom {

// The house stands on an upper storey; its floor is at this height.
inline constexpr float kHouseFloorTop = 25.15f;
// The first day's guest appears here in the kitchen (she settles onto the floor below).
inline constexpr hv::Vec3 kGuestSpawn{6.15f, 26.5f, -71.54f};
// The first-day cutscene at the kitchen table.
inline constexpr hv::Vec3 kCutsceneGuest{8.23f, 25.18f, -70.12f};
inline constexpr hv::Quat kCutsceneGuestRotation{0.0f, -0.97f, 0.0f, 0.22f};
inline constexpr hv::Vec3 kCutscenePlayer{8.87f, 26.1f, -71.72f};
inline constexpr hv::Quat kCutscenePlayerRotation{0.0f, -0.58f, 0.0f, 0.81f};
inline constexpr hv::Vec3 kCutsceneFirstCup{8.7f, 25.86f, -71.67f};
inline constexpr hv::Quat kCutsceneFirstCupRotation{-0.567f, -0.421f, -0.421f, 0.567f};
inline constexpr hv::Vec3 kCutsceneSecondCup{8.0f, 25.5f, -70.6f};
inline constexpr hv::Quat kCutsceneSecondCupRotation{-0.2f, -0.672f, -0.68f, 0.211f};

// Where the player stands after coming up from the basement (the hallway by its door).
inline constexpr hv::Vec3 kHousePlayerFromBasement{4.658f, 26.13f, -67.0492f};
// Where the player stands in the basement, which lies well below the house.
inline constexpr hv::Vec3 kBasementPlayer{7.75f, 11.75f, -65.75f};
inline constexpr float kBasementFloorTop = 10.75f;
// The prisoner model's pose relative to its place in the basement.
inline constexpr hv::Vec3 kPrisonerLocal{0.0049f, 0.0f, -0.029f};
inline constexpr hv::Quat kPrisonerLocalRotation{0.0f, -0.70710593f, 0.0f, 0.70710766f};

// The cat's two resting places, relative to the cat's parent.
inline constexpr hv::Vec3 kCatPlaceOneLocal{1.817f, 0.163f, 0.548f};
inline constexpr hv::Vec3 kCatPlaceTwoLocal{1.592f, 0.18f, -1.156f};

}  // namespace GirlRoom

// ---- "TownScene": the street with the stores and the café -----------------------------------
namespace TownScene {
// The town is laid out freely: no code places anything at a fixed world position there.
inline constexpr float kStreetTop = 0.0f;
}  // namespace TownScene

// ---- "LibraryScene": the opening, where a character is chosen -------------------------------
namespace LibraryScene {

struct CharacterShot {
  const char* name;
  hv::Vec3 cameraPosition;
  hv::Quat cameraRotation;
};
// The camera's pose for each of the six playable characters, by choice index.
inline constexpr CharacterShot kCharacterShots[6] = {
    {"Idrina Havercroft", {-3.4212f, 1.2885f, 2.3682f}, {0.0039f, 0.8507f, -0.0056f, 0.5255f}},
    {"Tovali Quenby", {-3.4647f, 1.3582f, 2.2916f}, {0.0102f, 0.965f, -0.0369f, 0.2593f}},
    {"Lirette Quenby", {-3.6028f, 1.3367f, 2.0665f}, {0.0004f, 0.9997f, 0.015f, -0.0134f}},
    {"Yselde Dornquist", {-3.6658f, 1.2524f, 2.0759f}, {0.0077f, 0.9811f, 0.0388f, -0.1891f}},
    {"Mirel Castwell", {-3.7663f, 1.3455f, 2.2238f}, {-0.0112f, 0.9084f, -0.0255f, -0.4171f}},
    {"Essaly Torvanelle", {-3.7701f, 1.3544f, 2.6514f}, {-0.0046f, 0.8637f, -0.0087f, -0.5037f}},
};
// The camera once the choice begins (second part of the opening), with its field of view.
inline constexpr hv::Vec3 kSecondPartCamera{-3.6953f, 1.2999f, 3.5771f};
inline constexpr hv::Quat kSecondPartCameraRotation{-0.0056f, 0.9986f, -0.051f, -0.0002f};
inline constexpr float kSecondPartCameraFov = 58.0f;
// The reading room's floor, under the camera's eye height.
inline constexpr float kFloorTop = 0.0f;

}  // namespace LibraryScene

// ---- "MainMenuAlt": the menu's showcase room ---------------------------------------------------
namespace MainMenuAlt {
// The shown character stands here, turned toward the camera.
inline constexpr hv::Vec3 kShowcaseModel{21.456f, 0.134f, -63.444f};
inline constexpr hv::Quat kShowcaseModelRotation{0.0f, 0.7467f, 0.0f, -0.6651f};
inline constexpr float kShowcaseFloorTop = 0.134f;
// The snowy trees of the winter season go here, on the hill seen behind the room.
inline constexpr hv::Vec3 kSnowyTrees{-8.76f, 9.27f, -65.67f};
}  // namespace MainMenuAlt

// ---- "TownSceneCutscene": the street conversation after an ending ----------------------------
namespace TownSceneCutscene {
// Both conversation shots share one camera position.
inline constexpr hv::Vec3 kConversationCamera{3.153f, 1.47f, -3.4f};
inline constexpr hv::Quat kRudvikShotRotation{0.03483f, 0.5296f, -0.0218f, 0.8471f};
inline constexpr hv::Quat kSenpaiShotRotation{0.0177f, 0.9016f, -0.037f, 0.4306f};
// The closing shot on the player character.
inline constexpr hv::Vec3 kPlayerShotCamera{-5.314f, 1.3227f, 7.7386f};
inline constexpr hv::Quat kPlayerShotRotation{0.0141f, 0.9376f, -0.0385f, 0.3452f};
// The player character's model appears here at the start.
inline constexpr hv::Vec3 kPlayerCharacter{-4.5f, -0.09f, 7.25f};
inline constexpr hv::Quat kPlayerCharacterRotation{0.0f, 0.9659f, 0.0f, 0.2588f};
inline constexpr float kStreetTop = -0.09f;
}  // namespace TownSceneCutscene

}  // namespace content::places
