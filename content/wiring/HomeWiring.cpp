// The home and the town as the player plays them: the player rig with its hands and camera at
// the level's start, the sun the day and night visuals colour, the bed, the exit prompt with
// its school, town and basement buttons, the basement's door, the first day's pieces, the
// kitchen knife, and the balance labels. Runs after the scenes' builders.
#include <string>

#include "content/level/FixedPlaces.h"
#include "content/scenes/SceneKit.h"
#include "content/wiring/SchoolWiring.h"
#include "core/GameScript.h"
#include "core/FirstDayKitchenTrigger.h"
#include "core/HomeExitPrompt.h"
#include "platform/data/Resources.h"
#include "core/PlayerSceneTrigger.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/HomeBed.h"
#include "player/ListOfTools.h"

namespace {

namespace P = content::places::GirlRoom;
constexpr hv::Vec3 kKitchenKnifeSpot{9.0f, P::kHouseFloorTop + 0.95f, -75.5f};
constexpr hv::Color kCupColour{0.92f, 0.92f, 0.95f, 1};

hv::GameObject* at(hv::Engine& e, const char* path) { return e.find(path); }

hv::BoxCollider* trigger(hv::GameObject& g, hv::Vec3 size, hv::Vec3 centre) {
  auto* box = g.addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  box->center = centre;
  return box;
}

hv::Text* label(hv::Engine& e, hv::GameObject& parent, const char* name, hv::Vec2 anchor, hv::Vec2 size, int fontSize) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = fontSize;
  t->alignment = hv::UiTextAlign::Center;
  t->outlineWidth = 2;
  hv::RectTransform::of(*g).anchorAt(anchor, size);
  return t;
}

hv::Button* button(hv::Engine& e, hv::GameObject& panel, const char* name, const char* key, float y) {
  hv::GameObject* g = e.createObject(name, &panel.transform());
  hv::RectTransform::of(*g).anchorAt({0.5f, 0.5f}, {260, 56}, {0, y});
  g->addComponent<hv::Image>()->color = {0.25f, 0.2f, 0.35f, 0.95f};
  auto* b = g->addComponent<hv::Button>();
  label(e, *g, "Text", {0.5f, 0.5f}, {260, 56}, 24)->setLocalizedString({"GameStrings", key, {}});
  return b;
}

// The balance: in the phone's corner and, in the town, on the store's counter panel.
void addBalanceLabels(hv::Engine& e, GameScript& hub) {
  hv::GameObject* canvas = e.find("Canvas");
  if (!canvas) return;
  hub.currentBalanceInPhone = hv::refOf(label(e, *canvas, "BalanceInPhone", {0.08f, 0.95f}, {200, 36}, 24));
  hv::GameObject* store = e.createObject("StorePanel", &canvas->transform());
  store->setActive(false);
  hub.currentBalanceInStore = hv::refOf(label(e, *store, "BalanceInStore", {0.5f, 0.8f}, {200, 36}, 24));
}

void addExitPrompt(hv::Engine& e, GameScript& hub, hv::GameObject& door) {
  hv::GameObject* canvas = e.find("Canvas");
  if (!canvas) return;
  hv::GameObject* panel = e.createObject("ExitPrompt", &canvas->transform());
  hv::RectTransform::of(*panel).anchorAt({0.5f, 0.5f}, {320, 260});
  panel->addComponent<hv::Image>()->color = {0.08f, 0.06f, 0.1f, 0.85f};
  auto* prompt = door.addComponent<HomeExitPrompt>();
  prompt->GameCore = hub.self<GameScript>();
  prompt->panel = panel->ref();
  prompt->schoolButton = hv::refOf(button(e, *panel, "SchoolButton", "GoToSchoolButton", 70));
  prompt->townButton = hv::refOf(button(e, *panel, "TownButton", "GoToTownButton", 0));
  prompt->basementButton = hv::refOf(button(e, *panel, "BasementButton", "GoToBasementButton", -70));
  prompt->Connect();
  panel->setActive(false);
  hub.goToSchoolButton = hv::Ref<hv::Selectable>(prompt->schoolButton.live());
}

void addFirstDayPieces(hv::Engine& e, GameScript& hub) {
  hv::GameObject* cups = e.createObject("FirstDayCups");
  for (const auto& [name, pos, rot] : {std::tuple{"FirstCup", P::kCutsceneFirstCup, P::kCutsceneFirstCupRotation},
                                       std::tuple{"SecondCup", P::kCutsceneSecondCup, P::kCutsceneSecondCupRotation}}) {
    hv::GameObject* cup = e.createObject(name, &cups->transform());
    cup->transform().setPositionAndRotation(pos, rot);
    cup->transform().setLocalScale({0.08f, 0.1f, 0.08f});
    auto* r = cup->addComponent<hv::MeshRenderer>();
    r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Cylinder);
    r->setSharedMaterial(hv::Material::create("Lit", kCupColour, "Cup"));
  }
  cups->setActive(false);
  hub.firstDayCups = cups->ref();
  // The prisoner's chair answers the curse only once the first day is over.
  if (hv::GameObject* place = at(e, "Home/Basement/PrisonerPlace")) {
    hv::GameObject* mind = e.createObject("MindControl", &place->transform());
    hub.homeMaindokontororu = hv::refOf<hv::Collider>(trigger(*mind, {1.2f, 2.0f, 1.2f}, {0, 1.0f, 0}));
  }
}

void buildKitchenTrigger(hv::Engine&, hv::GameObject& root) {
  trigger(root, {1.6f, 2.0f, 1.4f}, {0, 1.0f, 0});
  root.addComponent<FirstDayKitchenTrigger>();
}

void wireHome(hv::Engine& e, hv::Scene&) {
  GameScript* hub = e.findObjectOfType<GameScript>();
  if (!hub) return;
  SchoolWiring::wireRoomScene(e, "Home/PlayerStart");
  hv::Engine::AwakeBatch batch(e);
  scenekit::addDayBanner(e, *hub);
  if (hv::GameObject* bed = at(e, "Home/House/Bedroom/Bed")) {
    hv::GameObject* use = e.createObject("BedTrigger", &bed->transform());
    use->setTag("Bed");
    trigger(*use, {1.6f, 1.0f, 2.4f}, {0, 0.5f, 0});
    use->addComponent<HomeBed>();
  }
  if (hv::GameObject* door = at(e, "Home/House/Hallway/HomeExit/GoToSchoolDoor")) {
    hub->goToSchoolDoor = door->ref();
    addExitPrompt(e, *hub, *door);
  }
  if (hv::GameObject* exit = at(e, "Home/Basement/BasementExit/Trigger")) {
    auto* t = exit->addComponent<PlayerSceneTrigger>();
    t->action = PlayerSceneTrigger::Action::QuitBasement;
    t->GameCore = hub->self<GameScript>();
  }
  if (hv::GameObject* out = at(e, "Home/House/Hallway/BasementHatch/PlayerOut")) hub->housePlayerPlace = out->ref();
  if (hv::GameObject* in = at(e, "Home/Basement/PlayerIn")) hub->basementPlayerPlace = in->ref();
  if (hv::GameObject* house = at(e, "Home/House")) hub->houseRoot = house->ref();
  if (hv::GameObject* basement = at(e, "Home/Basement")) hub->basementRoot = basement->ref();
  addFirstDayPieces(e, *hub);
  addBalanceLabels(e, *hub);
  if (auto tools = ListOfTools::load(e))
    if (ToolRef knife = tools->byName("KitchenKnife")) hub->InstantiateTool(knife, kKitchenKnifeSpot);
}

void wireTown(hv::Engine& e, hv::Scene&) {
  GameScript* hub = e.findObjectOfType<GameScript>();
  if (!hub) return;
  SchoolWiring::wireRoomScene(e, "Town/PlayerStart");
  hv::Engine::AwakeBatch batch(e);
  scenekit::addDayBanner(e, *hub);
  if (hv::GameObject* exit = at(e, "Town/TownExit/Trigger")) {
    auto* t = exit->addComponent<PlayerSceneTrigger>();
    t->action = PlayerSceneTrigger::Action::GoBackToHouse;
    t->GameCore = hub->self<GameScript>();
  }
  if (hv::GameObject* cafe = at(e, "Town/Cafe/DoorTrigger")) hub->cafeEntranceTrigger = cafe->ref();
  addBalanceLabels(e, *hub);
}

}  // namespace

HV_REGISTER_TEMPLATE(FirstDayKitchenTrigger::kTemplatePath, buildKitchenTrigger);
HV_DECORATE_SCENE("GirlRoom", wireHome);
HV_DECORATE_SCENE("TownScene", wireTown);
