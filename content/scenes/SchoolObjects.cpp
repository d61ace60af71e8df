// The objects of the school and the home that the player can use: students' bags by their
// desks, the player's own bag, gloves and rat poison lying about, the loose roof fence with its
// fall, the restricted rooms, and the cat at home. Placed after the scene's builder, on the
// places its level lays out.
#include <memory>
#include <string>

#include "content/level/LevelKit.h"
#include "core/DeskScript.h"
#include "core/GameScript.h"
#include "crime/RestrictedAreaScript.h"
#include "npc/NPCLeanOnFenceScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "player/Bag.h"
#include "player/Cat.h"
#include "player/Gloves.h"
#include "player/ItemInteractable.h"
#include "player/LooseFence.h"
#include "player/PlayerBag.h"

namespace {

constexpr const char* kObjectTag = "InteractableTriggerable";
// The classroom whose students leave their bags by their desks (classroom B's floor; the desks
// go by their owners' names once the hub has given them out).
constexpr float kBagRoomX0 = -12.0f, kBagRoomX1 = 6.0f, kBagRoomZ0 = 2.0f, kBagRoomZ1 = 14.0f, kBagRoomTop = 1.0f;
// In the desk's own axes: to its right and down from its origin. A desk at (2, 0.5, 5) with no
// turn gets its bag at (2.45, 0.2, 5).
constexpr hv::Vec3 kBagBesideDesk{0.45f, -0.3f, 0.0f};
constexpr hv::Vec3 kPlayerBagSpot{20.0f, 0.02f, -19.0f};
// Gloves lie in the janitor's room by the mop, and a lost pair at the back of classroom B.
constexpr hv::Vec3 kGlovesSpots[] = {{-3.5f, 0.02f, 20.5f}, {2.0f, 0.02f, 12.5f}};
// The cleaning shelf in the toilets.
constexpr hv::Vec3 kRatPoisonSpots[] = {{-4.0f, 0.9f, 28.8f}, {-5.0f, 0.9f, 28.8f}};
constexpr hv::Color kBagColour{0.22f, 0.16f, 0.35f, 1};
constexpr hv::Color kPlayerBagColour{0.35f, 0.22f, 0.12f, 1};
constexpr hv::Color kGlovesColour{0.12f, 0.12f, 0.14f, 1};
constexpr hv::Color kPoisonColour{0.2f, 0.55f, 0.25f, 1};
constexpr hv::Color kCatColour{0.9f, 0.55f, 0.2f, 1};
constexpr float kFenceFallSeconds = 1.2f;
constexpr float kFenceFallAngle = 80.0f;

// Position and scale are local to the parent. The shape is given no collider here; the box that
// the hands' search finds comes from usable, so an object needs both calls.
hv::MeshRenderer* shape(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec3 pos, hv::Vec3 scale, hv::Color c,
                        hv::PrimitiveType type = hv::PrimitiveType::Box) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  g->transform().setLocalPosition(pos);
  g->transform().setLocalScale(scale);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(type);
  r->setSharedMaterial(hv::Material::create("Lit", c, name));
  return r;
}

// An object the hands' search finds: its tag, and a trigger box of `size` around `centre`.
hv::BoxCollider* usable(hv::GameObject& g, const char* tag, hv::Vec3 size, hv::Vec3 centre) {
  g.setTag(tag);
  auto* box = g.addComponent<hv::BoxCollider>();
  // A trigger notices what overlaps it without pushing back, so the box can be larger than the
  // shape and still not block the way.
  box->isTrigger = true;
  box->size = size;
  box->center = centre;
  return box;
}

// The desks must have their NPCs by now, since the bag takes its name and owner from the desk's
// script. If School/Desks is not found, no bags are placed.
void placeStudentBags(hv::Engine& e) {
  hv::GameObject* desks = e.find("School/Desks");
  if (!desks) return;
  for (int i = 0; i < desks->transform().childCount(); ++i) {
    hv::GameObject& desk = desks->transform().child(i)->gameObject();
    auto* script = desk.getComponent<DeskScript>();
    const hv::Vec3 p = desk.transform().position();
    // The height test keeps out desks on a floor above the same room: (2, 0.5, 5) passes, (2, 4.5,
    // 5) does not. All bounds are strict, so a desk exactly on an edge is left out.
    const bool inRoom = p.x > kBagRoomX0 && p.x < kBagRoomX1 && p.z > kBagRoomZ0 && p.z < kBagRoomZ1 && p.y < kBagRoomTop;
    if (!script || !script->npc || !inRoom) continue;
    hv::GameObject* g = e.createObject("Bag_" + script->npc->npcName);
    g->transform().setPositionAndRotation(desk.transform().position() + desk.transform().rotation() * kBagBesideDesk,
                                          desk.transform().rotation());
    auto* bag = g->addComponent<Bag>();
    bag->triggerComponent = usable(*g, kObjectTag, {0.5f, 0.6f, 0.5f}, {0, 0.2f, 0})->self<hv::Collider>();
    bag->meshRend = shape(e, *g, "Body", {0, 0.2f, 0}, {0.3f, 0.36f, 0.14f}, kBagColour)->self<hv::MeshRenderer>();
    bag->SetOwner(script->npc);
  }
}

void placePlayerBag(hv::Engine& e) {
  hv::GameObject* g = e.createObject("PlayerBag");
  g->transform().setPosition(kPlayerBagSpot);
  auto* bag = g->addComponent<PlayerBag>();
  bag->triggerComponent = usable(*g, kObjectTag, {0.6f, 0.6f, 0.6f}, {0, 0.2f, 0})->self<hv::Collider>();
  bag->meshRend = shape(e, *g, "Body", {0, 0.18f, 0}, {0.32f, 0.36f, 0.16f}, kPlayerBagColour)->self<hv::MeshRenderer>();
}

// Fills an object that the template call has made; placeGloves sets the place afterwards, so
// everything here is local to the object.
void buildGlovesPickUp(hv::Engine& e, hv::GameObject& g) {
  usable(g, kObjectTag, {0.5f, 0.4f, 0.5f}, {0, 0.1f, 0});
  g.addComponent<Gloves>();
  shape(e, g, "Left", {-0.07f, 0.03f, 0}, {0.1f, 0.04f, 0.18f}, kGlovesColour);
  shape(e, g, "Right", {0.07f, 0.03f, 0.02f}, {0.1f, 0.04f, 0.18f}, kGlovesColour);
}

void placeGloves(hv::Engine& e, const hv::Vec3& at) {
  if (hv::GameObject* g = e.resources().instantiate(Gloves::kPickUpTemplate)) g->transform().setPosition(at);
}

// Needs the hub's gameItems to be filled already. If the list has no rat poison the shelf stays
// empty; otherwise both boxes refer to the same item.
void placeRatPoison(hv::Engine& e, GameScript& hub) {
  ItemRef poison;
  for (const ItemRef& i : hub.gameItems)
    if (i && i->itemID == ItemScript::kRatPoisonId) poison = i;
  if (!poison) return;
  int n = 0;
  for (const hv::Vec3& at : kRatPoisonSpots) {
    hv::GameObject* g = e.createObject("RatPoison" + std::to_string(n++));
    g->transform().setPosition(at);
    usable(*g, "Item", {0.4f, 0.4f, 0.4f}, {0, 0.1f, 0});
    g->addComponent<ItemInteractable>()->item = poison;
    shape(e, *g, "Box", {0, 0.08f, 0}, {0.1f, 0.16f, 0.06f}, kPoisonColour);
  }
}

// The loose panel falls outwards, off the roof, turning about its foot.
hv::AnimationClip fenceFallClip() {
  hv::AnimationClip clip;
  clip.name = LooseFence::kFallClip;
  clip.length = kFenceFallSeconds;
  // The empty path means the panel itself. The angle runs in a straight line from 0 to 80 degrees:
  // at 0.6 seconds it is 40.
  clip.curves.push_back({"", "localEulerAngles.z", hv::AnimationCurve::linear(0, 0, kFenceFallSeconds, kFenceFallAngle)});
  // Placed at the clip's very end, so whoever listens hears of it when the panel has come down.
  clip.events.push_back({kFenceFallSeconds, LooseFence::kFallEndEvent});
  clip.finish();
  return clip;
}

void rigLooseFence(hv::Engine& e) {
  hv::GameObject* panel = e.find("School/Annex/Roof/LooseFence");
  if (!panel) return;
  auto* clips = panel->addComponent<hv::ClipPlayer>();
  clips->addClip(fenceFallClip());
  // Otherwise the panel would fall as soon as the scene started.
  clips->setPlayAutomatically(false);
  auto* body = panel->addComponent<hv::Rigidbody>();
  // Kinematic keeps gravity and collisions from moving the panel, leaving its motion to the clip.
  body->isKinematic = true;
  auto* source = panel->addComponent<hv::AudioSource>();
  source->playOnAwake = false;

  // The panel is solid structure; what the hands find is a trigger on the roof side of it.
  hv::GameObject* trigger = e.createObject("LooseFenceTrigger");
  hv::Transform* lean = panel->transform().find(LooseFence::kLeanAnchor);
  hv::Transform* unscrew = panel->transform().find(LooseFence::kUnscrewAnchor);
  // The trigger is an object of its own and not a child of the panel, so it keeps its place on the
  // roof while the panel turns. Without a lean anchor it stands at the panel's position.
  trigger->transform().setPosition(lean ? lean->position() : panel->transform().position());
  usable(*trigger, kObjectTag, {1.2f, 1.6f, 1.6f}, {0, 0.8f, 0});
  auto* fence = trigger->addComponent<LooseFence>();
  auto* lure = trigger->addComponent<NPCLeanOnFenceScript>();
  // The two scripts point at each other, so both must exist before either reference is set.
  lure->looseFnce = fence->self<LooseFence>();
  fence->npcLeanOnFenceScript = lure->self<NPCLeanOnFenceScript>();
  fence->fenceAnimator = clips->self<hv::ClipPlayer>();
  fence->fenceRB = body->self<hv::Rigidbody>();
  fence->fenceAudioSource = source->self<hv::AudioSource>();
  if (lean) fence->leanPlace = lean->gameObject().ref();
  if (unscrew) fence->unscrewPlace = unscrew->gameObject().ref();
  if (hv::Transform* npcLean = panel->transform().find(LooseFence::kNpcLeanAnchor)) fence->npcLeanPlace = npcLean->gameObject().ref();
}

void addRestrictedAreas(hv::Engine& e) {
  using Type = RestrictedAreaScript::RestictedAreaType;
  const std::pair<const char*, Type> areas[] = {
      {"PrincipalsOffice", Type::PrincipalsOffice}, {"SecurityRoom", Type::SecurityRoom}, {"Faculty", Type::Faculty}};
  // The name is also the object's name in the level; a room the level lacks is skipped and the
  // others still get their script.
  for (const auto& [name, type] : areas)
    if (hv::GameObject* g = e.find(std::string("School/RestrictedAreas/") + name))
      g->addComponent<RestrictedAreaScript>()->restictedAreaType = type;
}

void placeSchoolObjects(hv::Engine& e, hv::Scene&) {
  GameScript* hub = e.findObjectOfType<GameScript>();
  if (!hub) return;
  // Opened before the first object is made and held to the end: the helpers add a component first
  // and fill in its references afterwards.
  hv::Engine::AwakeBatch batch(e);
  placeStudentBags(e);
  placePlayerBag(e);
  for (const hv::Vec3& at : kGlovesSpots) placeGloves(e, at);
  placeRatPoison(e, *hub);
  rigLooseFence(e);
  addRestrictedAreas(e);
}

void placeHomeObjects(hv::Engine& e, hv::Scene&) {
  // The cat's place decides whether there is a cat: without it nothing is made. No hub is needed
  // here.
  hv::GameObject* place = e.find("House/Bedroom/CatPlaces/CatPlaceOne");
  if (!place) return;
  hv::Engine::AwakeBatch batch(e);
  hv::GameObject* g = e.createObject("Cat");
  g->transform().setPositionAndRotation(place->transform().position(), place->transform().rotation());
  auto* cat = g->addComponent<Cat>();
  // The box reaches 0.4 ahead of the origin, past the front of the head at 0.25 + 0.075 = 0.325.
  cat->triggerCol = usable(*g, kObjectTag, {0.6f, 0.5f, 0.8f}, {0, 0.2f, 0})->self<hv::Collider>();
  shape(e, *g, "Body", {0, 0.15f, 0}, {0.22f, 0.2f, 0.45f}, kCatColour);
  shape(e, *g, "Head", {0, 0.3f, 0.25f}, {0.16f, 0.15f, 0.15f}, kCatColour, hv::PrimitiveType::Sphere);
}

// The value is never read; the constant exists so that its initialiser defines the clips as the
// program loads, before a scene is built. It must not lean on globals of other files, whose order
// of setup is not fixed.
const bool soundsDefined = [] {
  hv::AudioSystem::defineClip("Sounds/MetalDetectorAlarm", 1.5f, 880.0f);
  hv::AudioSystem::defineClip("Sounds/FenceBroken", 0.6f, 110.0f);
  hv::AudioSystem::defineClip("Sounds/FemaleScream", 1.2f, 1250.0f);
  hv::AudioSystem::defineClip("Sounds/MaleScream", 1.2f, 620.0f);
  return true;
}();

}  // namespace

HV_REGISTER_TEMPLATE(Gloves::kPickUpTemplate, buildGlovesPickUp);
HV_DECORATE_SCENE("Game 1", placeSchoolObjects);
HV_DECORATE_SCENE("GirlRoom", placeHomeObjects);
