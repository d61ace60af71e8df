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
#include "core/KidnappedNPCsScript.h"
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
#include "player/ItemInteractable.h"
#include "player/ItemScript.h"
#include "player/ListOfTools.h"

namespace {

namespace P = content::places::GirlRoom;
// The height counts from the house floor, so it follows kHouseFloorTop; x and z are plain numbers
// and have to be changed by hand if the kitchen moves.
constexpr hv::Vec3 kKitchenKnifeSpot{9.0f, P::kHouseFloorTop + 0.95f, -75.5f};
constexpr hv::Color kCupColour{0.92f, 0.92f, 0.95f, 1};
constexpr hv::Color kBookColour{0.35f, 0.05f, 0.08f, 1};
constexpr hv::Color kCrateColour{0.42f, 0.3f, 0.2f, 1};
// Beside the chair, on the player's way in from the stairs.
constexpr hv::Vec3 kBookCrateSpot{9.0f, P::kBasementFloorTop + 0.3f, -67.4f};

// Gives null when the path is not in the scene. Callers in this file test the result, so a level
// piece that is absent skips its own wiring and the rest still runs.
hv::GameObject* at(hv::Engine& e, const char* path) { return e.find(path); }

// The size and centre are local to the object, so a centre at half the height makes the box stand
// on the object's origin: 2.0 tall around 1.0 reaches from 0 to 2.0. A new collider is added on
// each call, so call it once per object; it is returned for callers that keep a reference to it or
// disable it.
hv::BoxCollider* trigger(hv::GameObject& g, hv::Vec3 size, hv::Vec3 centre) {
  auto* box = g.addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = size;
  box->center = centre;
  return box;
}

// The text is left empty. The caller either gives it a localized string or stores a reference so
// that its content can be set later, as with the balances and the curse level.
hv::Text* label(hv::Engine& e, hv::GameObject& parent, const char* name, hv::Vec2 anchor, hv::Vec2 size, int fontSize) {
  hv::GameObject* g = e.createObject(name, &parent.transform());
  auto* t = g->addComponent<hv::Text>();
  t->fontSize = fontSize;
  t->alignment = hv::UiTextAlign::Center;
  t->outlineWidth = 2;
  hv::RectTransform::of(*g).anchorAt(anchor, size);
  return t;
}

// The button sits in the panel's middle, shifted up or down by y. It is 56 high, so buttons
// stacked 70 apart, as in the exit prompt, leave a gap of 14. It comes back without a click
// listener, which the owner of the panel has to supply.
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
  // Without a canvas neither balance reference is set on the hub, so code that uses them must cope
  // with empty ones.
  hv::GameObject* canvas = e.find("Canvas");
  if (!canvas) return;
  hub.currentBalanceInPhone = hv::refOf(label(e, *canvas, "BalanceInPhone", {0.08f, 0.95f}, {200, 36}, 24));
  hv::GameObject* store = e.createObject("StorePanel", &canvas->transform());
  // The store panel starts hidden, but its label is still created and referenced below, so the
  // balance text exists before the panel is first shown.
  store->setActive(false);
  hub.currentBalanceInStore = hv::refOf(label(e, *store, "BalanceInStore", {0.5f, 0.8f}, {200, 36}, 24));
}

// Puts the prompt's script on the door while its panel hangs under the canvas. With no canvas the
// door gets neither, and the hub's goToSchoolButton is left as it was.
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
  // Connect comes after the hub, the panel and the three buttons are assigned. A new reference
  // that Connect relies on has to be set above this line.
  prompt->Connect();
  panel->setActive(false);
  // The hub holds the same school button as the prompt, under the more general Selectable type, so
  // a change made through either reference reaches the one button.
  hub.goToSchoolButton = hv::Ref<hv::Selectable>(prompt->schoolButton.live());
}

// Both cups hang under one parent that starts inactive, so the hub shows or hides the pair by
// switching a single object. Each cup keeps its own active state and appears as soon as the parent
// does.
void addFirstDayPieces(hv::Engine& e, GameScript& hub) {
  hv::GameObject* cups = e.createObject("FirstDayCups");
  for (const auto& [name, pos, rot] : {std::tuple{"FirstCup", P::kCutsceneFirstCup, P::kCutsceneFirstCupRotation},
                                       std::tuple{"SecondCup", P::kCutsceneSecondCup, P::kCutsceneSecondCupRotation}}) {
    hv::GameObject* cup = e.createObject(name, &cups->transform());
    // The pose is set in world terms from the cutscene's constants; the scale is local, which is
    // the same thing here because the parent is created without a scale of its own.
    cup->transform().setPositionAndRotation(pos, rot);
    cup->transform().setLocalScale({0.08f, 0.1f, 0.08f});
    auto* r = cup->addComponent<hv::MeshRenderer>();
    r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Cylinder);
    r->setSharedMaterial(hv::Material::create("Lit", kCupColour, "Cup"));
  }
  cups->setActive(false);
  hub.firstDayCups = cups->ref();
}

// The curse book lies on a crate by the prisoner's chair; the first day's prologue takes its
// collider away, so the book is only picked up from the second day on.
void addCurseBook(hv::Engine& e, GameScript& hub, const ItemRef& book) {
  hv::GameObject* basement = at(e, "Home/Basement");
  // Without the basement or the book's item nothing is made, so no empty crate is left standing
  // and hub.homeMaindokontororu is not set.
  if (!basement || !book) return;
  hv::GameObject* crate = e.createObject("BookCrate", &basement->transform());
  // The spot is the crate's centre, 0.3 above the basement floor. At 0.6 tall it reaches from 0 to
  // 0.6, so a change to the height needs a matching change in kBookCrateSpot.
  crate->transform().setPosition(kBookCrateSpot);
  crate->transform().setLocalScale({0.5f, 0.6f, 0.5f});
  auto* cr = crate->addComponent<hv::MeshRenderer>();
  cr->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
  cr->setSharedMaterial(hv::Material::create("Lit", kCrateColour, "BookCrate"));
  // The book hangs under the basement and not under the crate, because the crate's scale would
  // squash the book and its trigger.
  hv::GameObject* g = e.createObject("Maindokontororu", &basement->transform());
  // The book's centre lies 0.62 above the floor. Its cover is 0.05 thick and spans 0.595 to 0.645,
  // so it rests on the crate's top at 0.6.
  g->transform().setPosition(kBookCrateSpot + hv::Vec3{0, 0.32f, 0});
  g->setTag("Item");
  // The trigger is much larger than the cover, reaching from 0.1 below the book's centre to 0.3
  // above it, which makes the thin book easier to reach. The hub keeps this collider so it can be
  // switched without touching the visible book.
  hub.homeMaindokontororu = hv::refOf<hv::Collider>(trigger(*g, {0.5f, 0.4f, 0.5f}, {0, 0.1f, 0}));
  g->addComponent<ItemInteractable>()->item = book;
  // The drawn cover is a separate child, so its flattening scale does not also shrink the trigger
  // on the parent.
  hv::GameObject* cover = e.createObject("Cover", &g->transform());
  cover->transform().setLocalScale({0.22f, 0.05f, 0.3f});
  auto* r = cover->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
  r->setSharedMaterial(hv::Material::create("Lit", kBookColour, "CurseBook"));
}

// The prisoner's place and its panel: the curse level, the book's button (or the sign of a
// prisoner the curse does not take), the two choices at the full curse, and the way out.
void addPrisonerPanel(hv::Engine& e, GameScript& hub, const ItemRef& book) {
  hv::GameObject* place = at(e, "Home/Basement/PrisonerPlace");
  hv::GameObject* canvas = e.find("Canvas");
  // Both the place in the basement and the canvas are needed. The book is not checked here, so the
  // panel is still built when the item list holds no curse book, and the script then gets an empty
  // item.
  if (!place || !canvas) return;
  hv::GameObject* use = e.createObject("VictimPlace", &place->transform());
  auto* col = trigger(*use, {1.4f, 2.0f, 1.4f}, {0, 1.0f, 0});
  use->setTag("InteractableTriggerable");
  // The collider starts disabled, so the place cannot be triggered until something enables it
  // through objectCol.
  col->setEnabled(false);
  auto* k = use->addComponent<KidnappedNPCsScript>();
  k->objectCol = hv::refOf<hv::Collider>(col);
  k->maindokontororuItemScript = book;
  k->gameCore = hub.self<GameScript>();

  hv::GameObject* panel = e.createObject("ControlPrisonerPanel", &canvas->transform());
  hv::RectTransform::of(*panel).anchorAt({0.5f, 0.5f}, {360, 360});
  panel->addComponent<hv::Image>()->color = {0.1f, 0.05f, 0.08f, 0.9f};
  k->controlPrisonerPanel = panel->ref();
  k->curseLevelText = hv::refOf(label(e, *panel, "CurseLevelText", {0.5f, 0.88f}, {200, 40}, 30));
  // The label is created without text, so this gives the panel a value to show before the first
  // curse level is written.
  if (hv::Text* t = k->curseLevelText.live()) t->setText("0/3");
  hv::GameObject* bookShown = e.createObject("Maindokontororu", &panel->transform());
  hv::RectTransform::of(*bookShown).anchorAt({0.5f, 0.66f}, {70, 90});
  bookShown->addComponent<hv::Image>()->color = kBookColour;
  bookShown->setActive(false);
  k->maindokontororuObject = bookShown->ref();
  // This button, the uncontrollable sign and the control button all sit at y = -10 and share one
  // slot. Only this one starts active; code that shows another of the three has to hide the rest,
  // or they overlap.
  hv::Button* useBook = button(e, *panel, "UseBookButton", "UseBookButton", -10);
  k->useBookButton = hv::Ref<hv::Selectable>(useBook);
  k->useBookButtonObject = useBook->gameObject().ref();
  hv::GameObject* sign = e.createObject("UncontrollableSign", &panel->transform());
  hv::RectTransform::of(*sign).anchorAt({0.5f, 0.5f}, {320, 56}, {0, -10});
  label(e, *sign, "Text", {0.5f, 0.5f}, {320, 56}, 22)->setLocalizedString({"GameStrings", "UncontrollableVictim", {}});
  sign->setActive(false);
  k->uncontrollableSignObject = sign->ref();
  hv::Button* control = button(e, *panel, "ControlButton", "ControlVictimButton", -10);
  control->gameObject().setActive(false);
  k->controlButtonObject = control->gameObject().ref();
  hv::Button* puppet = button(e, *panel, "PuppetButton", "PuppetVictimButton", -75);
  puppet->gameObject().setActive(false);
  k->puppetButtonObject = puppet->gameObject().ref();
  hv::Button* close = button(e, *panel, "CloseButton", "ClosePrisonerPanel", -140);
  // The listener holds a checked reference and not the raw pointer, so a click that arrives after
  // the script is gone does nothing.
  hv::Ref<KidnappedNPCsScript> me = k->self<KidnappedNPCsScript>();
  close->onClick.addListener([me] {
    if (KidnappedNPCsScript* p = me.live()) p->ClosePrisonerPanel();
  });
  // Runs after the panel's pieces are all assigned, so Connect finds them in place. Keep new
  // assignments above it.
  k->Connect();
  // Hiding the panel leaves each child's own state alone: when it is shown again, the sign, the
  // book picture and the control and puppet buttons stay hidden until they are switched on
  // themselves.
  panel->setActive(false);
}

// Fills the root of the template registered below. The trigger stands on the root's origin, so
// whoever places the template should put it at floor height.
void buildKitchenTrigger(hv::Engine&, hv::GameObject& root) {
  trigger(root, {1.6f, 2.0f, 1.4f}, {0, 1.0f, 0});
  root.addComponent<FirstDayKitchenTrigger>();
}

// The shared room wiring goes first because it places the player, the windows and the HUD. Each
// later step depends on its own level object only, except the book's pieces, which need the item
// list loaded beforehand.
void wireHome(hv::Engine& e, hv::Scene&) {
  GameScript* hub = e.findObjectOfType<GameScript>();
  if (!hub) return;
  SchoolWiring::wireRoomScene(e, "Home/PlayerStart");
  // wireRoomScene opens and closes a batch of its own, so the rig and the windows are out of
  // theirs before the home's pieces enter this one.
  hv::Engine::AwakeBatch batch(e);
  scenekit::addDayBanner(e, *hub);
  if (hv::GameObject* bed = at(e, "Home/House/Bedroom/Bed")) {
    // The trigger is a child of the bed, so the "Bed" tag and the script stay off the bed object
    // itself and the box follows the bed if it is moved.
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
    // Only the script is added here, with no collider; the level's Trigger object is where the
    // touch area belongs.
    auto* t = exit->addComponent<PlayerSceneTrigger>();
    t->action = PlayerSceneTrigger::Action::QuitBasement;
    t->GameCore = hub->self<GameScript>();
  }
  if (hv::GameObject* out = at(e, "Home/House/Hallway/BasementHatch/PlayerOut")) hub->housePlayerPlace = out->ref();
  if (hv::GameObject* in = at(e, "Home/Basement/PlayerIn")) hub->basementPlayerPlace = in->ref();
  if (hv::GameObject* house = at(e, "Home/House")) hub->houseRoot = house->ref();
  if (hv::GameObject* basement = at(e, "Home/Basement")) hub->basementRoot = basement->ref();
  addFirstDayPieces(e, *hub);
  // A list the hub already has is kept. Loading must come before the search below, or the book
  // would not be found on a hub that starts with none.
  if (hub->gameItems.empty())
    if (auto items = ItemScript::loadList(e)) hub->gameItems = *items;
  ItemRef book;
  // The loop does not stop at a match, so with duplicate ids the last one wins. With no match the
  // book stays empty: the crate and the book are skipped, but the prisoner's panel is still built.
  for (const ItemRef& i : hub->gameItems)
    if (i && i->itemID == ItemScript::kMaindokontororuId) book = i;
  addCurseBook(e, *hub, book);
  addPrisonerPanel(e, *hub, book);
  addBalanceLabels(e, *hub);
  // The knife is put down only when the tool list loads and knows the name "KitchenKnife";
  // otherwise the kitchen simply has none.
  if (auto tools = ListOfTools::load(e))
    if (ToolRef knife = tools->byName("KitchenKnife")) hub->InstantiateTool(knife, kKitchenKnifeSpot);
}

// Follows the home's order, with the room wiring first and the town's own pieces after it. Without
// a hub nothing is wired at all, not even the player.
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
  // The hub only receives the door's object here; no component is added to it.
  if (hv::GameObject* cafe = at(e, "Town/Cafe/DoorTrigger")) hub->cafeEntranceTrigger = cafe->ref();
  addBalanceLabels(e, *hub);
}

}  // namespace

// Ties the path held by the trigger class to its builder, so the class and this registration
// cannot drift apart on the name.
HV_REGISTER_TEMPLATE(FirstDayKitchenTrigger::kTemplatePath, buildKitchenTrigger);
// The scene names must match exactly. Both scenes also have a decorator for the pause menu, so
// neither decorator should count on running before the other.
HV_DECORATE_SCENE("GirlRoom", wireHome);
HV_DECORATE_SCENE("TownScene", wireTown);
