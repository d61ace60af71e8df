// The objects the school's quests send the player after: eight pieces of cheese about the front
// yard and five flasks on a classroom's table (each set inactive until its quest is taken on),
// the teacher's tests on her table (out on the second day only), and Ilvar's lost sketchbook,
// spawned when his task is taken on.
#include <string>

#include "content/wiring/QuestWiring.h"
#include "core/GameScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "player/ItemInteractable.h"
#include "story/QuestItems.h"
#include "story/QuestPieces.h"
#include "story/Tests.h"

namespace {

// `usable` puts one of these on each object: the first on things picked up, the second on the
// tests.
constexpr const char* kItemTag = "Item";
constexpr const char* kObjectTag = "InteractableTriggerable";
constexpr hv::Color kCheeseColour{0.95f, 0.8f, 0.25f, 1};
constexpr hv::Color kFlaskColour{0.55f, 0.8f, 0.9f, 1};
constexpr hv::Color kPaperColour{0.93f, 0.92f, 0.86f, 1};
constexpr hv::Color kSketchbookColour{0.55f, 0.2f, 0.2f, 1};

// About the front yard, in a loop a walker can follow from the gate.
constexpr hv::Vec3 kCheeseSpots[] = {{3.0f, 0.05f, -40.0f}, {6.0f, 0.05f, -36.0f}, {10.0f, 0.05f, -39.0f},
                                     {14.0f, 0.05f, -36.0f}, {14.0f, 0.05f, -31.0f}, {10.0f, 0.05f, -29.0f},
                                     {6.0f, 0.05f, -31.0f},  {2.0f, 0.05f, -33.0f}};
// Where Ilvar lost it: the grass by the gate.
constexpr hv::Vec3 kSketchbookSpot{-1.0f, 0.05f, -42.0f};
// The classroom where the tests' teacher gives her lessons, and the one whose table holds the flasks.
constexpr hv::Vec3 kTestsTeacherLessonSpot{8.0f, 0.5f, -33.0f};
constexpr const char* kFlasksRoom = "School/MainBuilding/ClassroomB/TeacherDesk";
// Height of the table's top over the desk object's origin, shared by the flasks and the tests.
constexpr float kTableTopAbove = 0.78f;

// Adds only the visible part, as a child; the tag and the trigger stay on the parent, so a shape
// can be resized without changing where the object can be used.
hv::GameObject* shape(hv::Engine& e, hv::GameObject& parent, const std::string& name, hv::Vec3 pos, hv::Vec3 scale,
                      hv::Color c, hv::PrimitiveType type = hv::PrimitiveType::Box) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  g->transform().setLocalPosition(pos);
  g->transform().setLocalScale(scale);
  auto* r = g->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(type);
  r->setSharedMaterial(hv::Material::create("Lit", c, name));
  return g;
}

// The box is a trigger, so it marks a volume without blocking a walker. Size and centre are in the
// object's own space.
void usable(hv::GameObject& g, const char* tag, hv::Vec3 size, hv::Vec3 centre) {
  g.setTag(tag);
  auto* box = g.addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  box->center = centre;
}

// `at` is a world position even when there is a parent, since it goes through `setPosition`. The
// trigger is larger than the thing shown: for a spot at height 0.05 it reaches from -0.05 to 0.45.
// The caller adds the visible shape.
hv::GameObject* pickUp(hv::Engine& e, hv::Transform* parent, const std::string& name, const ItemRef& item, hv::Vec3 at) {
  hv::GameObject* g = e.createObject(name, parent);
  g->transform().setPosition(at);
  usable(*g, kItemTag, {0.5f, 0.5f, 0.5f}, {0, 0.15f, 0});
  g->addComponent<ItemInteractable>()->item = item;
  return g;
}

// A set of pieces under one inactive holder, shown when its quest is taken on.
hv::GameObject* pieceSet(hv::Engine& e, const std::string& name, const ItemRef& item, int total) {
  // The holder is switched off before it gets its component or any piece, so pieces added under it
  // later are inactive in the scene from the start.
  hv::GameObject* holder = e.createObject(name);
  holder->setActive(false);
  auto* pieces = holder->addComponent<QuestPieces>();
  pieces->item = item;
  pieces->totalPieces = total;
  return holder;
}

// Measures the straight distance from `to` to each teacher's desk in classrooms A to H and keeps
// the shortest. Rooms that aren't found are skipped, a tie goes to the earlier letter, and the
// result is null if there is no desk at all.
hv::GameObject* nearestTeacherDesk(hv::Engine& e, const hv::Vec3& to) {
  hv::GameObject* best = nullptr;
  float bestDistance = 0;
  for (char room = 'A'; room <= 'H'; ++room) {
    hv::GameObject* d = e.find(std::string("School/MainBuilding/Classroom") + room + "/TeacherDesk");
    if (!d) continue;
    float dist = (d->transform().position() - to).length();
    // `!best` lets the first desk found in whatever its distance; without it, the starting 0 would
    // turn every desk away.
    if (!best || dist < bestDistance) best = d, bestDistance = dist;
  }
  return best;
}

// Fits out the object the hub already holds as `exams` rather than making a new one, so the hub's
// reference must be set before this runs. Without it or without a desk, nothing is changed.
void placeTests(hv::Engine& e, GameScript& hub) {
  hv::GameObject* exams = hub.exams.live();
  hv::GameObject* desk = nearestTeacherDesk(e, kTestsTeacherLessonSpot);
  if (!exams || !desk) return;
  exams->transform().setPosition(desk->transform().position() + hv::Vec3{0, kTableTopAbove, 0});
  usable(*exams, kObjectTag, {0.7f, 0.5f, 0.7f}, {0, 0.1f, 0});
  auto* tests = exams->addComponent<Tests>();
  tests->initialTests = questitems::byId(hub, questitems::kTestsId);
  tests->rewrittenTest = questitems::byId(hub, questitems::kRewrittenTestsId);
  tests->interactionPromptString = "Tests";
  // The stack is a separate child, so `model` refers to the visible paper alone and not to the
  // object that carries the trigger and the script.
  tests->model = shape(e, *exams, "Stack", {0, 0.03f, 0}, {0.3f, 0.06f, 0.22f}, kPaperColour)->ref();
}

void placeQuestObjects(hv::Engine& e, hv::Scene&) {
  GameScript* hub = e.findObjectOfType<GameScript>();
  if (!hub) return;
  // A local, so the batch stays open for all the objects made below and for the wiring, and closes
  // when the function returns.
  hv::Engine::AwakeBatch batch(e);
  ItemRef cheese = questitems::byId(*hub, questitems::kCheeseId);
  ItemRef flask = questitems::byId(*hub, questitems::kFlaskId);
  if (cheese) {
    // The total comes from `kCheeseCount` while the pieces come from `kCheeseSpots`, one for each
    // spot. Adding or removing a spot means changing the count too.
    hv::GameObject* set = pieceSet(e, questitems::kCheesePiecesObject, cheese, questitems::kCheeseCount);
    int n = 0;
    for (const hv::Vec3& at : kCheeseSpots) {
      hv::GameObject* g = pickUp(e, &set->transform(), "PieceOfCheese" + std::to_string(n++), cheese, at);
      shape(e, *g, "Wedge", {0, 0.05f, 0}, {0.16f, 0.08f, 0.12f}, kCheeseColour);
    }
  }
  // Needs both the desk and the item; if either is missing the flasks are left out, and the tests
  // and the wiring below still go ahead.
  if (hv::GameObject* desk = e.find(kFlasksRoom); desk && flask) {
    hv::GameObject* set = pieceSet(e, questitems::kFlasksObject, flask, questitems::kFlaskCount);
    for (int n = 0; n < questitems::kFlaskCount; ++n) {
      // A row along world x, centred on the desk: flasks 0 to 4 stand at -0.5, -0.25, 0, 0.25 and
      // 0.5. The offset does not turn with the desk, and a sixth would land at 0.75.
      hv::Vec3 at = desk->transform().position() + hv::Vec3{-0.5f + 0.25f * static_cast<float>(n), kTableTopAbove, 0};
      hv::GameObject* g = pickUp(e, &set->transform(), "Flask" + std::to_string(n), flask, at);
      shape(e, *g, "Glass", {0, 0.08f, 0}, {0.07f, 0.16f, 0.07f}, kFlaskColour, hv::PrimitiveType::Cylinder);
    }
  }
  placeTests(e, *hub);
  // Runs after the sets and the tests are in place, so the wiring can find them.
  QuestWiring::wire(e);
}

// The root already exists when a template is built, so it is fitted out here directly instead of
// through `pickUp`, with the same tag and trigger. Without a hub the item stays unset but the book
// still appears.
void buildSketchbook(hv::Engine& e, hv::GameObject& root) {
  root.transform().setPosition(kSketchbookSpot);
  usable(root, kItemTag, {0.5f, 0.5f, 0.5f}, {0, 0.15f, 0});
  auto* item = root.addComponent<ItemInteractable>();
  if (GameScript* hub = e.findObjectOfType<GameScript>()) item->item = questitems::byId(*hub, questitems::kSketchbookId);
  shape(e, root, "Cover", {0, 0.02f, 0}, {0.3f, 0.03f, 0.22f}, kSketchbookColour);
}

}  // namespace

HV_REGISTER_TEMPLATE(questitems::kSketchbookTemplate, buildSketchbook);
// The name must match the one the school scene is registered under in GameScenes.cpp. The placing
// relies on that scene's hub and its desks.
HV_DECORATE_SCENE("Game 1", placeQuestObjects);
