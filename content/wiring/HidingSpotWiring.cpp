// The school's body hiding spots on the places the layout leaves for them: every locker (its
// inside takes one body, its door gives it back), the limited corners with their capacities,
// the incinerator with its hatch, switch and fire, the kidnapping box, and the sewer with its
// cover; the evidence registry is told where the ones with a store of their own are.
#include <string>

#include <nlohmann/json.hpp>

#include "content/level/FixedPlaces.h"
#include "crime/Incinerator.h"
#include "crime/IncineratorInteractable.h"
#include "crime/KidnappingBox.h"
#include "crime/KidnappingBoxScript.h"
#include "crime/LimitedHidingSpot.h"
#include "crime/Locker.h"
#include "crime/LockerHidingSpot.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "core/GameScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "player/InteractionScript.h"

namespace {

namespace P = content::places::Game1;

constexpr const char* kLockersPath = "School/MainBuilding/Lockers";
// What each limited corner holds.
struct Corner {
  const char* name;
  // Copied to the spot's maxCorpseCount; the name above must match a child of
  // School/LimitedHidingSpots, or the corner is passed over.
  int capacity;
};
constexpr Corner kCorners[] = {{"ToiletStall", 1}, {"BehindTheGym", 3}};
// Degrees. The locker clips use it negated, so an open door stands at -100 about y.
constexpr float kDoorSwing = 100.0f;
// Seconds. It is both the length of each clip and the time of its last key, so a movement ends
// exactly with its clip; the sewer cover shares it.
constexpr double kDoorSeconds = 0.4;

// A trigger collider on its own child, tagged as the hands look for it.
hv::GameObject* spotObject(hv::Engine& e, hv::GameObject& parent, const std::string& name, const std::string& tag, hv::Vec3 local,
                           hv::Vec3 size) {
  // The child keeps its own scale untouched, so `size` goes on the collider, and `local` is the
  // centre of the box, not its base.
  hv::GameObject* g = e.createObject(name, &parent.transform());
  g->transform().setLocalPosition(local);
  g->setTag(tag);
  g->setLayer(hv::Layers::kDefault);
  auto* box = g->addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  return g;
}

// A visible box without a collider. Its size is set as the object's scale, so anything parented to
// it would be stretched too; that is why a locker's handle hangs from the unscaled door and not
// from its panel.
hv::GameObject* panel(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec3 local, hv::Vec3 size,
                      const std::shared_ptr<hv::Material>& material) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  g->transform().setLocalPosition(local);
  g->transform().setLocalScale(size);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
  r->setSharedMaterial(material);
  return g;
}

// Describes one curve with two keys, each a time and a value: turning y from 0 to -100 gives (0,
// 0) and (0.4, -100). The path is a child's name as seen from the object that holds the clips.
nlohmann::json turn(const std::string& path, const std::string& axis, float from, float to) {
  return {{"path", path}, {"property", "localEulerAngles." + axis}, {"keys", {{0, from}, {kDoorSeconds, to}}}};
}
nlohmann::json slide(const std::string& path, const std::string& axis, float from, float to) {
  return {{"path", path}, {"property", "localPosition." + axis}, {"keys", {{0, from}, {kDoorSeconds, to}}}};
}

// Puts an opening and a closing clip on `g`, one curve each. `g` has to be the parent of the
// moving piece, because the curves name that piece by a path below it.
hv::ClipPlayer* twoClips(hv::GameObject& g, const std::string& open, const nlohmann::json& openCurve, const std::string& close,
                         const nlohmann::json& closeCurve) {
  auto* clips = g.addComponent<hv::ClipPlayer>();
  clips->loadClips(nlohmann::json{{"clips",
                                   {{{"name", open}, {"length", kDoorSeconds}, {"curves", {openCurve}}},
                                    {{"name", close}, {"length", kDoorSeconds}, {"curves", {closeCurve}}}}}});
  return clips;
}

void wireLockers(hv::Engine& e) {
  hv::GameObject* lockers = e.find(kLockersPath);
  if (!lockers) return;
  GameScript* hub = GameScript::Singleton(e);
  auto doorPaint = hv::Material::create("Lit", {0.38f, 0.45f, 0.55f}, "LockerDoor");
  for (int i = 0; i < lockers->transform().childCount(); ++i) {
    hv::GameObject& locker = lockers->transform().child(i)->gameObject();
    // A locker that already has a spot is left alone, so wiring the scene again adds no second
    // door.
    if (locker.getComponentInChildren<LockerHidingSpot>(true)) continue;
    // The inside, at the door's face, reached from the locker's front.
    hv::GameObject* inside = spotObject(e, locker, "Inside", InteractionScript::kCorpseHidingSpotTag, {0, 0.9f, 0.3f}, {0.5f, 1.8f, 0.2f});
    auto* spot = inside->addComponent<LockerHidingSpot>();
    // The ID is the child's index, counting lockers that were skipped: the third child gets 2
    // whatever happened to the first two. Reordering the lockers in the layout changes their IDs.
    spot->lockerID = i;
    // The door swings on the locker's clips; its handle takes a body back out.
    hv::GameObject* door = e.createObject("Door", &locker.transform());
    door->transform().setLocalPosition({0, 0.95f, 0.27f});
    panel(e, *door, "Panel", {}, {0.5f, 1.8f, 0.03f}, doorPaint);
    hv::GameObject* handleObject = spotObject(e, *door, "Handle", "InteractableTriggerable", {0, 0, 0.05f}, {0.5f, 1.8f, 0.1f});
    auto* handle = handleObject->addComponent<Locker>();
    handle->lockerHidingSpot = spot->self<LockerHidingSpot>();
    // The clips sit on the locker, not the door, so that the path "Door" resolves. Closing is the
    // opening curve with its ends swapped.
    handle->anim = hv::refOf(twoClips(locker, Locker::kOpenClip, turn("Door", "y", 0, -kDoorSwing), Locker::kCloseClip,
                                       turn("Door", "y", -kDoorSwing, 0)));
    spot->handle = handleObject->ref();
    // The handle's box lies within the depth of the inside's, 0.27 to 0.37 against 0.2 to 0.4
    // along z, so it starts switched off and a fresh locker offers its hiding spot alone. The spot
    // holds a reference to the handle, set just above.
    handleObject->setActive(false);
    if (hub) hub->lockersInScene.push_back(spot->self<LockerHidingSpot>());
  }
}

void wireCorners(hv::Engine& e) {
  for (const Corner& c : kCorners) {
    hv::GameObject* at = e.find(std::string("School/LimitedHidingSpots/") + c.name);
    if (!at || at->getComponentInChildren<LimitedHidingSpot>(true)) continue;
    // Centred half a metre up, the one metre cube reaches from the corner's origin to 1 m above
    // it.
    hv::GameObject* g = spotObject(e, *at, "Spot", InteractionScript::kCorpseHidingSpotTag, {0, 0.5f, 0}, {1.0f, 1.0f, 1.0f});
    g->addComponent<LimitedHidingSpot>()->maxCorpseCount = c.capacity;
  }
}

void wireIncinerator(hv::Engine& e, PoliceInvestigationScript* registry) {
  hv::GameObject* hatch = e.find("School/Incinerator/Hatch");
  // Here the component goes on the hatch itself and not on a new child, so looking at the hatch
  // alone is enough to tell that it was wired before.
  if (!hatch || hatch->getComponent<Incinerator>()) return;
  hatch->setTag(InteractionScript::kCorpseHidingSpotTag);
  auto* box = hatch->addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = {1.0f, 0.8f, 0.3f};
  auto* incinerator = hatch->addComponent<Incinerator>();
  incinerator->gameCore = hv::refOf(GameScript::Singleton(e));
  // The fire is a child of the hatch's parent, so it doesn't depend on the hatch's transform.
  // Centred 3 m up and 1.5 m high, it spans 2.25 to 3.75 m above that parent's origin.
  hv::GameObject* fire = panel(e, hatch->transform().parent()->gameObject(), "Fire", {0, 3.0f, 0}, {1.2f, 1.5f, 1.2f},
                           hv::Material::create("Lit", {1.0f, 0.45f, 0.1f}, "IncineratorFire"));
  fire->setActive(false);
  incinerator->onActiveObjects = fire->ref();
  // The switch is optional: without one the incinerator is still wired and registered.
  if (hv::GameObject* lever = e.find("School/Incinerator/Switch")) {
    lever->setTag("InteractableTriggerable");
    auto* trigger = lever->addComponent<hv::BoxCollider>();
    trigger->isTrigger = true;
    lever->addComponent<IncineratorInteractable>()->incineratorScript = incinerator->self<Incinerator>();
  }
  // A reference the registry already holds is kept; the box and the sewer follow the same rule.
  if (registry && !registry->incineratorScript.alive()) registry->incineratorScript = incinerator->self<Incinerator>();
}

void wireKidnappingBox(hv::Engine& e, PoliceInvestigationScript* registry) {
  hv::GameObject* place = e.find("School/KidnappingBox");
  if (!place || place->getComponentInChildren<KidnappingBoxScript>(true)) return;
  // A thin slab over the top of the box, from 0.85 to 1.05 m up. Both components below share this
  // one object.
  hv::GameObject* lid = spotObject(e, *place, "Lid", InteractionScript::kCorpseHidingSpotTag, {0, 0.95f, 0}, {1.4f, 0.2f, 0.9f});
  lid->addComponent<KidnappingBox>()->maxCorpseCount = 1;
  auto* script = lid->addComponent<KidnappingBoxScript>();
  if (registry && !registry->kidnappingBox.alive()) registry->kidnappingBox = script->self<KidnappingBoxScript>();
}

void wireSewer(hv::Engine& e, PoliceInvestigationScript* registry) {
  hv::GameObject* group = e.find("School/Sewer");
  hv::GameObject* cover = e.find("School/Sewer/Cover");
  // The cover is required as well as the group, since the clips are built from its position.
  if (!group || !cover || group->getComponentInChildren<Sewer>(true)) return;
  hv::GameObject* hole = spotObject(e, *group, "Hole", InteractionScript::kConditionalBodyHidingSpotTag, {0, 0.3f, 0}, {1.0f, 0.6f, 1.0f});
  auto* sewer = hole->addComponent<Sewer>();
  sewer->dropPoint = hv::Ref<hv::GameObject>(e.find("School/Sewer/DropPoint"));
  sewer->cameraLocalPosition = P::kSewerCameraLocal;
  sewer->cameraLocalRotation = P::kSewerCameraLocalRotation;
  // The cover slides aside off the hole and back.
  const float x = cover->transform().localPosition().x;
  // The keys are absolute local positions, so they start from where the layout put the cover:
  // placed at x = 0.5, it opens to 1.6 and closes back to 0.5. The clip names are read from the
  // sewer component, so it has to be added before the clips are made.
  sewer->sewerCoverAnimator = hv::refOf(twoClips(*group, sewer->openCoverAnimName, slide("Cover", "x", x, x + 1.1f),
                                                 sewer->closeCoverAnimName, slide("Cover", "x", x + 1.1f, x)));
  if (registry && !registry->sewerScript.alive()) registry->sewerScript = sewer->self<Sewer>();
}

// Each step returns quietly when its place is absent from the layout, and the others still run.
// The registry may be null, which the three steps that take it check for.
void wireHidingSpots(hv::Engine& e, hv::Scene&) {
  hv::Engine::AwakeBatch batch(e);
  PoliceInvestigationScript* registry = e.findObjectOfType<PoliceInvestigationScript>(true);
  wireLockers(e);
  wireCorners(e);
  wireIncinerator(e, registry);
  wireKidnappingBox(e, registry);
  wireSewer(e, registry);
}

}  // namespace

HV_DECORATE_SCENE("Game 1", wireHidingSpots);
