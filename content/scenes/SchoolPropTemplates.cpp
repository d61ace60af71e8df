// Greybox templates of the props the school day loads: the keys NPCs carry, the clothing rigs
// merged onto a character by bone name (gloves, censor skirt), the hat, the phone, notebook and
// bag props, the shadow and sanity decals, the map icon, and the security devices that appear
// once enough students have died. Each is a few primitive shapes.
#include <memory>
#include <string>

#include "core/DistantAnimatorSwitcher.h"
#include "core/StudentMapIconScript.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "crime/MetalDetectorScript.h"
#include "crime/SurveillanceCameraScript.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Layers.h"
#include "player/BentoScript.h"
#include "player/ItemInteractable.h"

namespace {

hv::GameObject* piece(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::PrimitiveType shape, hv::Vec3 pos, hv::Vec3 scale,
                      hv::Color color) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  g->transform().setLocalPosition(pos);
  g->transform().setLocalScale(scale);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(shape);
  r->setSharedMaterial(hv::Material::create("Lit", color, name));
  return g;
}

hv::GameObject* bone(hv::Engine& e, hv::GameObject& parent, const std::string& name) { return e.createObject(name, &parent.transform()); }

constexpr hv::Color kMetal{0.55f, 0.56f, 0.6f, 1};
constexpr hv::Color kDark{0.12f, 0.12f, 0.14f, 1};
constexpr hv::Color kCloth{0.16f, 0.18f, 0.3f, 1};
constexpr hv::Color kRed{0.75f, 0.1f, 0.12f, 1};
constexpr hv::Color kWhite{0.95f, 0.95f, 0.95f, 1};
// What the player's hands look for on an object that has its own action.
constexpr const char* kUsableObjectTag = "InteractableTriggerable";

void buildKeyOnLeg(hv::Engine& e, hv::GameObject& root) {
  root.addComponent<hv::BoxCollider>()->isTrigger = true;
  root.addComponent<ItemInteractable>();
  piece(e, root, "Ring", hv::PrimitiveType::Cylinder, {0.12f, 0.9f, 0}, {0.04f, 0.005f, 0.04f}, kMetal);
  piece(e, root, "Blade", hv::PrimitiveType::Box, {0.12f, 0.86f, 0}, {0.012f, 0.05f, 0.004f}, kMetal);
}
HV_REGISTER_TEMPLATE("Props/KeyPrefabOnLeg", buildKeyOnLeg);

// The clothing rigs carry bones named as the character's, so the merge can move each one under
// its namesake. The character template family may bring its own; that one is kept.
void buildGloves(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* armature = bone(e, root, "Armature");
  hv::GameObject* gloves = bone(e, root, "Gloves");
  for (const char* side : {"R", "L"}) {
    hv::GameObject* hand = bone(e, *armature, *side == 'R' ? hv::humanoid::kRightHand : hv::humanoid::kLeftHand);
    piece(e, *hand, std::string("Glove_") + side, hv::PrimitiveType::Sphere, {}, {0.09f, 0.05f, 0.1f}, kDark);
  }
  piece(e, *gloves, "GloveMesh", hv::PrimitiveType::Box, {}, {0.01f, 0.01f, 0.01f}, kDark);
}

void buildCensorSkirt(hv::Engine& e, hv::GameObject& root) {
  hv::GameObject* armature = bone(e, root, "Armature");
  hv::GameObject* hips = bone(e, *armature, hv::humanoid::kHips);
  piece(e, *hips, "Skirt", hv::PrimitiveType::Cylinder, {0, -0.12f, 0}, {0.36f, 0.09f, 0.3f}, kCloth);
}

const bool clothingRegistered = [] {
  // Registered only where no richer rig is served under the same path.
  if (!hv::TemplateRegistry::find("Props/GlovesPrefab")) hv::TemplateRegistry::add("Props/GlovesPrefab", buildGloves);
  if (!hv::TemplateRegistry::find("Props/CensorSkirt")) hv::TemplateRegistry::add("Props/CensorSkirt", buildCensorSkirt);
  return true;
}();

void buildChristmasHat(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "Cone", hv::PrimitiveType::Cylinder, {0, 0.16f, 0}, {0.2f, 0.08f, 0.2f}, kRed);
  piece(e, root, "Brim", hv::PrimitiveType::Cylinder, {0, 0.08f, 0}, {0.24f, 0.02f, 0.24f}, kWhite);
  piece(e, root, "Bobble", hv::PrimitiveType::Sphere, {0, 0.26f, 0}, {0.06f, 0.06f, 0.06f}, kWhite);
}
HV_REGISTER_TEMPLATE("Props/ChristmasHat", buildChristmasHat);

void buildCheese(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "Wedge", hv::PrimitiveType::Box, {0, 0.14f, 0}, {0.14f, 0.06f, 0.1f}, {0.95f, 0.8f, 0.25f, 1});
}
HV_REGISTER_TEMPLATE("Props/CheeseOnHead", buildCheese);

void buildPhone(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "Body", hv::PrimitiveType::Box, {}, {0.07f, 0.14f, 0.008f}, kDark);
  piece(e, root, "Screen", hv::PrimitiveType::Quad, {0, 0, -0.005f}, {0.06f, 0.12f, 1}, {0.3f, 0.5f, 0.8f, 1});
}
HV_REGISTER_TEMPLATE("Props/PhonePrefab", buildPhone);

void buildNotebook(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "Cover", hv::PrimitiveType::Box, {}, {0.21f, 0.015f, 0.3f}, {0.2f, 0.45f, 0.3f, 1});
  piece(e, root, "Pages", hv::PrimitiveType::Box, {0, 0.01f, 0}, {0.2f, 0.005f, 0.29f}, kWhite);
}
HV_REGISTER_TEMPLATE("Props/NotebookHeldTwoHandsPrefab", buildNotebook);

void buildWornBag(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "Bag", hv::PrimitiveType::Box, {0, 0, -0.18f}, {0.3f, 0.36f, 0.14f}, {0.35f, 0.22f, 0.12f, 1});
  piece(e, root, "StrapL", hv::PrimitiveType::Box, {-0.1f, 0.1f, -0.05f}, {0.03f, 0.4f, 0.02f}, kDark);
  piece(e, root, "StrapR", hv::PrimitiveType::Box, {0.1f, 0.1f, -0.05f}, {0.03f, 0.4f, 0.02f}, kDark);
}
HV_REGISTER_TEMPLATE("Props/BagWorn", buildWornBag);

void buildCigarette(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "Paper", hv::PrimitiveType::Cylinder, {0, 0, 0.04f}, {0.008f, 0.035f, 0.008f}, kWhite);
  piece(e, root, "Ember", hv::PrimitiveType::Sphere, {0, 0, 0.076f}, {0.009f, 0.009f, 0.009f}, {0.95f, 0.35f, 0.1f, 1});
}
HV_REGISTER_TEMPLATE("Props/Cigarette", buildCigarette);

// The lunch box the player can poison: its trigger is off until its owner puts it down.
void buildBento(hv::Engine& e, hv::GameObject& root) {
  root.setTag(kUsableObjectTag);
  auto* trigger = root.addComponent<hv::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {0.2f, 0.08f, 0.14f};
  trigger->setEnabled(false);
  auto* bento = root.addComponent<BentoScript>();
  bento->bentoTrigger = trigger->self<hv::Collider>();
  piece(e, root, "Box", hv::PrimitiveType::Box, {}, {0.18f, 0.06f, 0.12f}, {0.8f, 0.2f, 0.25f, 1});
  piece(e, root, "Lid", hv::PrimitiveType::Box, {0, 0.035f, 0}, {0.185f, 0.012f, 0.125f}, {0.2f, 0.2f, 0.22f, 1});
}
HV_REGISTER_TEMPLATE("Props/Bento", buildBento);

void buildBentoSticks(hv::Engine& e, hv::GameObject& root) {
  piece(e, root, "StickA", hv::PrimitiveType::Box, {-0.006f, 0, 0.06f}, {0.006f, 0.006f, 0.2f}, {0.6f, 0.4f, 0.2f, 1});
  piece(e, root, "StickB", hv::PrimitiveType::Box, {0.006f, 0, 0.06f}, {0.006f, 0.006f, 0.2f}, {0.6f, 0.4f, 0.2f, 1});
}
HV_REGISTER_TEMPLATE("Props/BentoSticks", buildBentoSticks);

// A student's bag standing on the floor by its desk; the student puts it there and takes it up.
void buildClassroomBag(hv::Engine& e, hv::GameObject& root) {
  root.setTag(kUsableObjectTag);
  auto* trigger = root.addComponent<hv::BoxCollider>();
  trigger->isTrigger = true;
  trigger->size = {0.34f, 0.4f, 0.2f};
  trigger->center = {0, 0.2f, 0};
  piece(e, root, "Bag", hv::PrimitiveType::Box, {0, 0.18f, 0}, {0.3f, 0.36f, 0.14f}, {0.35f, 0.22f, 0.12f, 1});
  piece(e, root, "Flap", hv::PrimitiveType::Box, {0, 0.3f, 0.075f}, {0.28f, 0.14f, 0.02f}, {0.3f, 0.18f, 0.1f, 1});
}
HV_REGISTER_TEMPLATE("Props/VelisseBagInClass", buildClassroomBag);

void buildShadowProjector(hv::Engine&, hv::GameObject& root) {
  // Projects straight down onto the floor under the NPC.
  root.transform().setLocalRotation(hv::Quat::euler(90, 0, 0));
  auto* decal = root.addComponent<hv::DecalProjector>();
  decal->size = {0.9f, 0.9f, 2.0f};
}
HV_REGISTER_TEMPLATE("Props/ShadowProjector", buildShadowProjector);

void buildSanityProjector(hv::Engine&, hv::GameObject& root) {
  auto* decal = root.addComponent<hv::DecalProjector>();
  decal->material = hv::Material::create("Decal", {0.45f, 0.0f, 0.05f, 0.5f}, "SanityDecal");
  decal->size = {0.6f, 0.6f, 1.0f};
  decal->fadeFactor = 0;
}
HV_REGISTER_TEMPLATE("Props/SanityProjector", buildSanityProjector);

void buildMapIcon(hv::Engine& e, hv::GameObject& root) {
  root.addComponent<StudentMapIconScript>();
  hv::GameObject* marker = e.createObject("Marker", &root.transform());
  // High above the head, where only the map's camera sees it.
  marker->transform().setLocalPosition({0, 30, 0});
  marker->transform().setLocalRotation(hv::Quat::euler({90, 0, 0}));
  marker->addComponent<hv::SpriteRenderer>()->color = StudentMapIconScript::kOtherColor;
}
HV_REGISTER_TEMPLATE("UI/StudentMapIcon", buildMapIcon);

void buildAnimatorSwitcherSphere(hv::Engine&, hv::GameObject& root) {
  root.addComponent<hv::SphereCollider>()->isTrigger = true;
  root.addComponent<DistantAnimatorSwitcher>();
}
HV_REGISTER_TEMPLATE("Props/AnimatorSwitcherSphere", buildAnimatorSwitcherSphere);

// Where the devices stand: the main entrance, the corridors and the stairs.
constexpr float kCameraViewWidth = 6.0f, kCameraViewDepth = 8.0f;
void buildSecurityCameras(hv::Engine& e, hv::GameObject& root) {
  // The two over the hall look back at the entrance, the corridor's down the corridor.
  const std::pair<hv::Vec3, float> spots[] = {{{0, 3, -12}, 180.0f}, {{16, 3, -12}, 180.0f}, {{8, 3, 10}, 180.0f}, {{20, 3, 20}, 0.0f}};
  int n = 0;
  for (const auto& [p, yaw] : spots) {
    hv::GameObject* cam = e.createObject("SecurityCamera" + std::to_string(n++), &root.transform());
    cam->transform().setPositionAndRotation(p, hv::Quat::euler(0, yaw, 0));
    piece(e, *cam, "Mount", hv::PrimitiveType::Box, {0, 0.1f, 0}, {0.1f, 0.2f, 0.1f}, kMetal);
    piece(e, *cam, "Housing", hv::PrimitiveType::Box, {0, -0.05f, 0.12f}, {0.14f, 0.12f, 0.3f}, kWhite);
    piece(e, *cam, "Lens", hv::PrimitiveType::Cylinder, {0, -0.05f, 0.28f}, {0.06f, 0.02f, 0.06f}, kDark);
    // What the lens covers: a wedge of floor ahead of it, as a box that nothing bumps into.
    hv::GameObject* view = e.createObject("View", &cam->transform());
    view->setLayer(hv::Layers::kIgnoreRaycast);
    auto* volume = view->addComponent<hv::BoxCollider>();
    volume->isTrigger = true;
    volume->size = {kCameraViewWidth, 3.0f, kCameraViewDepth};
    volume->center = {0, -1.5f, kCameraViewDepth * 0.5f};
    view->addComponent<SurveillanceCameraScript>();
  }
}
HV_REGISTER_TEMPLATE("Props/SecurityCameras", buildSecurityCameras);

void buildMetalDetectors(hv::Engine& e, hv::GameObject& root) {
  const hv::Vec3 spots[] = {{6, 0, -12}, {10, 0, -12}};
  int n = 0;
  for (const hv::Vec3& p : spots) {
    hv::GameObject* gate = e.createObject("MetalDetector" + std::to_string(n++), &root.transform());
    gate->transform().setPosition(p);
    auto* trigger = gate->addComponent<hv::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = {1.0f, 2.2f, 0.6f};
    trigger->center = {0, 1.1f, 0};
    piece(e, *gate, "PostL", hv::PrimitiveType::Box, {-0.55f, 1.1f, 0}, {0.1f, 2.2f, 0.5f}, kMetal);
    piece(e, *gate, "PostR", hv::PrimitiveType::Box, {0.55f, 1.1f, 0}, {0.1f, 2.2f, 0.5f}, kMetal);
    piece(e, *gate, "Top", hv::PrimitiveType::Box, {0, 2.25f, 0}, {1.2f, 0.1f, 0.5f}, kMetal);
    auto* alarm = gate->addComponent<hv::AudioSource>();
    alarm->playOnAwake = false;
    gate->addComponent<MetalDetectorScript>()->metalDetectorSource = alarm->self<hv::AudioSource>();
  }
}
HV_REGISTER_TEMPLATE("Props/MetalDetectors", buildMetalDetectors);

}  // namespace
