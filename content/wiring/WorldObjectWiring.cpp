/*
 * Builds the doors, zones, ambience loop and leaf emitters from primitives, plain materials and
 * clips computed in memory. wire() is the way in: it hangs each row of SchoolDoors() through
 * hangDoor(), then calls the three place functions, which put their objects under the level. An
 * AwakeBatch spans the whole run, since scripts get their fields only after they are added. The
 * player, its inventory, the main camera and the hub's items are looked up as they stand, so they
 * have to exist beforehand.
 */
#include "content/wiring/WorldObjectWiring.h"

#include <cmath>
#include <cstdint>
#include <memory>

#include "content/wiring/SchoolWiring.h"
#include "core/AmbienceSoundScript.h"
#include "core/AmbientZoneTrackingScript.h"
#include "core/DoorScriptNew.h"
#include "core/GameScript.h"
#include "core/LeavesParticleSysScript.h"
#include "platform/anim/AnimationClipLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/nav/NavMeshObstacle.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LodGroup.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "player/PlayerInventory.h"

namespace {

// Apart from the characters' animators, which all pose the humanoid bones.
constexpr const char* kDoorController = "Doors/Animator";
constexpr const char* kDoorClips = "AnimationClips/Door";
constexpr float kLeafHeight = 2.1f, kLeafThickness = 0.05f;
// NPCs open a door this far before they reach it.
constexpr float kTriggerDepth = 2.6f;
constexpr int kRate = 22050;

// The pitch rises from 240 Hz to about 357 Hz over 0.45 s (240 + 260 * 0.45). The phase is summed
// sample by sample because the frequency moves; multiplying the current frequency by t would sweep
// too fast. The last factor wobbles the loudness between 0.4 and 1.0, so no sample passes 5000.
std::shared_ptr<hv::AudioClip> creak() {
  std::vector<std::int16_t> s(static_cast<std::size_t>(kRate * 0.45f));
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    phase += 2.0 * 3.14159265 * (240.0 + 260.0 * t) / kRate;
    s[i] = static_cast<std::int16_t>(5000.0 * std::exp(-3.0 * t) * std::sin(phase) * (0.7 + 0.3 * std::sin(t * 90.0)));
  }
  return hv::AudioClip::fromSamples("Sounds/DoorOpen", std::move(s), kRate);
}

// The pitch stays at 85 Hz, so the phase comes straight from t. The decay leaves about 1% at the
// end (exp(-18 * 0.25) = 0.011), so the clip stops near silence.
std::shared_ptr<hv::AudioClip> thud() {
  std::vector<std::int16_t> s(static_cast<std::size_t>(kRate * 0.25f));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    s[i] = static_cast<std::int16_t>(9000.0 * std::exp(-18.0 * t) * std::sin(2.0 * 3.14159265 * 85.0 * t));
  }
  return hv::AudioClip::fromSamples("Sounds/DoorClose", std::move(s), kRate);
}

// A soft wash of wind: noise smoothed into a low rumble, looped.
std::shared_ptr<hv::AudioClip> wind() {
  std::vector<std::int16_t> s(static_cast<std::size_t>(kRate * 3));
  // The fixed seed gives the same noise on every run. It must not be zero, or the xorshift would
  // stay at zero.
  std::uint32_t r = 0x2545F491u;
  double low = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    r ^= r << 13, r ^= r >> 17, r ^= r << 5;
    // The low 16 bits map to -1 up to just under 1, and each sample moves low 2% of the way there.
    // It cannot leave that range, so times 20000 it fits 16 bits.
    low += ((static_cast<double>(r & 0xFFFF) / 32768.0 - 1.0) - low) * 0.02;
    s[i] = static_cast<std::int16_t>(low * 20000.0);
  }
  return hv::AudioClip::fromSamples("Sounds/Ambience", std::move(s), kRate);
}

// The size goes into the local scale of a box primitive. No collider is added here: hangDoor()
// gives one to the leaves and none to the lock plate.
hv::GameObject* boxChild(hv::Engine& e, hv::GameObject& parent, const char* name, hv::Vec3 local, hv::Vec3 size,
                         const std::shared_ptr<hv::Material>& m) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  g->setLayer(hv::Layers::kDoor);
  g->transform().setLocalPosition(local);
  g->transform().setLocalScale(size);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
  r->setSharedMaterial(m);
  return g;
}

struct DoorLook {
  std::shared_ptr<hv::Material> leaf = hv::Material::create("Lit", {0.55f, 0.42f, 0.30f}, "DoorLeaf");
  std::shared_ptr<hv::Material> lockPlate = hv::Material::create("Lit", {0.75f, 0.12f, 0.10f}, "DoorLockPlate");
  std::shared_ptr<hv::AudioClip> open = creak(), close = thud();
};

// Made on the first call and kept, so all doors share these materials and clips; a change to one
// of the materials shows on every door.
const DoorLook& look() {
  static const DoorLook l;
  return l;
}

void placeIndoorZones(hv::Engine& e, hv::GameObject& level) {
  hv::GameObject* zones = e.createObject("IndoorZones", &level.transform());
  auto zone = [&](const char* name, hv::Vec3 centre, hv::Vec3 size) {
    hv::GameObject* z = e.createObject(name, &zones->transform());
    z->setTag(AmbientZoneTrackingScript::kIndoorZoneTag);
    z->setLayer(hv::Layers::kIndoorZone);
    z->transform().setPosition(centre);
    auto* box = z->addComponent<hv::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
  };
  // The main building's two storeys overlap at the stairwell, so climbing stays indoors.
  zone("MainGroundStorey", {7.0f, 2.6f, 4.25f}, {38.0f, 5.4f, 51.5f});
  // This box starts at 7.6 - 2.7 = 4.9 and the one below ends at 2.6 + 2.7 = 5.3. Without those
  // 0.4 units in common, the tracker's count would reach 0 between the floors and the ambience
  // would begin to fade in.
  zone("MainUpperStorey", {7.0f, 7.6f, 4.25f}, {38.0f, 5.4f, 51.5f});
  zone("Annex", {34.3f, 4.5f, 72.5f}, {15.4f, 9.0f, 35.0f});
}

void placeAmbience(hv::Engine& e, hv::GameObject& level) {
  hv::GameObject* g = e.createObject("Ambience", &level.transform());
  auto* source = g->addComponent<hv::AudioSource>();
  source->clip = wind();
  source->loop = true;
  // Matches the script's starting state, outdoors at full level, so the first update makes no
  // jump.
  source->volume = AmbienceSoundScript::kMaxVolume;
  auto* ambience = g->addComponent<AmbienceSoundScript>();
  ambience->ambienceAudioSource = hv::refOf(source);
  // Without a player nothing reports the zones and the loop stays at its outdoor level. A tracker
  // already there is kept and pointed at this loop.
  if (hv::GameObject* player = e.findWithTag("Player")) {
    auto* tracker = player->getComponent<AmbientZoneTrackingScript>();
    if (!tracker) tracker = player->addComponent<AmbientZoneTrackingScript>();
    tracker->ambienceSoundScript = ambience->self<AmbienceSoundScript>();
  }
}

void placeLeaves(hv::Engine& e, hv::GameObject& level) {
  hv::GameObject* leaves = e.createObject("FallingLeaves", &level.transform());
  auto leafMaterial = hv::Material::create("Particle", {0.80f, 0.45f, 0.15f}, "Leaf");
  int n = 0;
  for (hv::Vec3 at : {hv::Vec3{-20.0f, 6.0f, -34.0f}, hv::Vec3{17.0f, 5.0f, -37.0f}, hv::Vec3{-24.0f, 6.0f, 44.0f},
                      hv::Vec3{46.0f, 6.0f, 40.0f}}) {
    hv::GameObject* g = e.createObject("Leaves" + std::to_string(n++), &leaves->transform());
    g->transform().setPosition(at);
    auto* ps = g->addComponent<hv::ParticleSystem>();
    ps->shape = hv::ParticleShape::Sphere;
    ps->shapeRadius = 3.0f;
    ps->startSpeed = 0.3f;
    ps->startLifetime = 7.0f;
    ps->startSize = 0.14f;
    // Five a second, living 7 s each, settle at about 35 leaves per emitter.
    ps->rateOverTime = 5.0f;
    ps->gravityModifier = 0.04f;
    ps->startColor = {0.85f, 0.50f, 0.18f};
    ps->material = leafMaterial;
    auto* lod = g->addComponent<hv::LodGroup>();
    // Emitting within 30 m of the camera.
    lod->size = 60.0f;
    lod->setLods({hv::Lod{0.5f, {}}});
    auto* script = g->addComponent<LeavesParticleSysScript>();
    if (hv::Camera* cam = hv::Camera::main()) script->mainCam = hv::refOf(cam);
  }
}

}  // namespace

const std::vector<WorldObjectWiring::DoorPlace>& WorldObjectWiring::SchoolDoors() {
  static const std::vector<DoorPlace> doors = {
      {"ClassroomCDoorSouth", "School/MainBuilding/GroundStorey/CorridorEast/Doorway0", 1.4f, std::nullopt},
      {"ClassroomCDoorNorth", "School/MainBuilding/GroundStorey/CorridorEast/Doorway1", 1.4f, std::nullopt},
      {"ClassroomDDoorSouth", "School/MainBuilding/GroundStorey/CorridorEast/Doorway2", 1.4f, std::nullopt},
      {"ClassroomDDoorNorth", "School/MainBuilding/GroundStorey/CorridorEast/Doorway3", 1.4f, std::nullopt},
      {"LibraryDoor", "School/MainBuilding/UpperStorey/CorridorEast/Doorway5", 1.4f, std::nullopt},
      // Upstairs, the rooms whose keepers carry the keys.
      {"ClubRoomDoor", "School/MainBuilding/UpperStorey/CorridorWestSouth/Doorway4", 1.4f, GameScript::kKeyOfStudent14},
      {"SecurityRoomDoorSouth", "School/MainBuilding/UpperStorey/CorridorEast/Doorway6", 1.4f, GameScript::kKeyOfStaff50},
      {"SecurityRoomDoorNorth", "School/MainBuilding/UpperStorey/CorridorEast/Doorway7", 1.4f, GameScript::kKeyOfStaff50},
      {"PrincipalsOfficeDoor", "School/MainBuilding/UpperStorey/OfficePartition/Doorway0", 1.4f, GameScript::kKeyOfTeacher48},
  };
  return doors;
}

hv::GameObject* WorldObjectWiring::hangDoor(hv::Engine& e, hv::GameObject& doorway, const DoorPlace& place) {
  const DoorLook& l = look();
  const float w = place.width;
  hv::GameObject* root = e.createObject(place.name, &doorway.transform());
  root->setTag(DoorScriptNew::kTag);
  root->setLayer(hv::Layers::kDoor);
  // The box reaches 1.3 to either side of the doorway, half of kTriggerDepth, so NPCs set it off
  // from both faces. Its centre is raised by half the height to put its bottom at the anchor.
  auto* trigger = root->addComponent<hv::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {w, kLeafHeight, kTriggerDepth};
  trigger->center = {0, kLeafHeight * 0.5f, 0};

  // Two leaves on hinges at the posts; the hinges are the bones the door's clips turn.
  hv::Collider* cols[2] = {};
  hv::NavMeshObstacle* obstacles[2] = {};
  // For a width of 1.4 the left hinge sits at x = -0.7 and its leaf, 0.68 wide, is centred 0.35
  // inwards, covering -0.69 to -0.01. The right side mirrors it, leaving a 2 cm gap in the middle.
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? -1.0f : 1.0f;
    hv::GameObject* hinge = e.createObject(side == 0 ? "HingeLeft" : "HingeRight", &root->transform());
    hinge->setLayer(hv::Layers::kDoor);
    hinge->transform().setLocalPosition({sign * w * 0.5f, 0, 0});
    hv::GameObject* leaf = boxChild(e, *hinge, "Leaf", {-sign * w * 0.25f, kLeafHeight * 0.5f, 0},
                                    {w * 0.5f - 0.02f, kLeafHeight, kLeafThickness}, l.leaf);
    cols[side] = leaf->addComponent<hv::BoxCollider>();
    // A moving part: it stops the player but is no part of the walkable mesh.
    leaf->addComponent<hv::Rigidbody>()->isKinematic = true;
    if (place.keyItem) {
      // A locked door is a wall to the NPCs' paths; NPCs walk through the others.
      obstacles[side] = leaf->addComponent<hv::NavMeshObstacle>();
      obstacles[side]->setSize({1, 1, 1});
    }
  }

  auto* anim = root->addComponent<hv::Animator>();
  anim->setClipLibrary(hv::AnimationClipLibrary::load(e.resources(), kDoorClips));
  anim->loadController(kDoorController);
  auto* source = root->addComponent<hv::AudioSource>();
  source->playOnAwake = false;
  source->spatialBlend = 1.0f;
  source->maxDistance = 12.0f;

  // DoorScriptNew::awake() takes the locked state from itemToOpenDoor, so the fields below must be
  // filled before it runs; a caller other than wire() needs its own AwakeBatch.
  auto* door = root->addComponent<DoorScriptNew>();
  door->doorAnim = hv::refOf(anim);
  door->audioSource = hv::refOf(source);
  door->doorOpen = l.open;
  door->doorClose = l.close;
  door->colOne = hv::refOf(cols[0]);
  door->colTwo = hv::refOf(cols[1]);
  // Both are null for a door without a key; ToggleCollider() skips empty references.
  door->colOneObstacle = hv::refOf(obstacles[0]);
  door->colTwoObstacle = hv::refOf(obstacles[1]);
  door->makeSounds = true;
  // Despite the name, the leaves' colliders go off at the open event and come back at the close
  // event. That switch also depends on makeSounds.
  door->disableCollidersOnClose = true;
  door->shouldBeClosedOnTriggerExit = true;
  door->inventory = hv::refOf(PlayerInventory::Singleton(e));
  if (place.keyItem) {
    GameScript* hub = e.findObjectOfType<GameScript>();
    if (hub && *place.keyItem < static_cast<int>(hub->gameItems.size()))
      door->itemToOpenDoor = hub->gameItems[static_cast<std::size_t>(*place.keyItem)];
    // The red plate on both faces goes once the door is unlocked.
    hv::GameObject* plate = boxChild(e, *root, "LockPlate", {0, 1.5f, 0}, {0.25f, 0.12f, kLeafThickness + 0.04f}, l.lockPlate);
    // The plate is 0.09 thick against the leaf's 0.05, so 2 cm stands out on each face. It hangs
    // on the root, across the gap between the leaves, and would stay in mid-air when they swing;
    // DoorAction() hides it before opening.
    door->hideMeshOnUnlock = true;
    door->meshToHideOnUnlock = plate->ref();
  }
  return root;
}

void WorldObjectWiring::wire(hv::Engine& e) {
  hv::Engine::AwakeBatch batch(e);
  hv::GameObject* level = e.find("School");
  if (!level) return;
  for (const DoorPlace& p : SchoolDoors()) {
    hv::GameObject* doorway = e.find(p.doorway);
    if (!doorway) {
      hv::Log::warning("no doorway {} for {}", p.doorway, p.name);
      continue;
    }
    // The name identifies the door under its anchor, so one that is already there is left as it
    // stands.
    if (!doorway->transform().find(p.name)) hangDoor(e, *doorway, p);
  }
  placeIndoorZones(e, *level);
  placeAmbience(e, *level);
  placeLeaves(e, *level);
}
