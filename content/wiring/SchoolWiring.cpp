/*
 * Makes a built level playable: blocks get colliders and simple visuals, and the scene gets light,
 * a player, windows, a HUD and a pause menu. wire does this for the school and wireRoomScene for
 * smaller scenes; the school adds detection arrows, the investigation screen, the conclusion
 * panel, the noise service and conversations. The player is placed before the windows because they
 * take its controller and hands, and the pause menu comes late because it searches for what was
 * placed. Existing objects are looked for first, and the hub's references are filled only where
 * empty.
 */
#include "content/wiring/SchoolWiring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "content/scenes/GreyboxBlock.h"
#include "content/wiring/GreyboxDresser.h"
#include "content/wiring/DialogueWiring.h"
#include "content/wiring/PauseMenuWiring.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/PoliceInvestigationScreenScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "npc/DistractingSoundScript.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "player/AnimatorEventScript.h"
#include "player/ControllerInteractionLink.h"
#include "player/InteractionScript.h"
#include "player/PlayerHands.h"
#include "player/PlayerRig.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInventoryManager.h"
#include "player/WeaponEquipScript.h"
#include "ui/InteractionPromptView.h"
#include "ui/AlertWindow.h"
#include "ui/ConclusionPanel.h"
#include "ui/AlertWindowManager.h"
#include "ui/GameoverScreenScript.h"
#include "ui/TipScript.h"

namespace {

// A child that draws a plain box of `size` around `offset`, so a piece without a renderer shows.
void addBoxVisual(hv::Engine& e, hv::GameObject& owner, const hv::Vec3& size, const hv::Vec3& offset,
                  const std::shared_ptr<hv::Material>& m) {
  // A renderer anywhere on the object or below it counts, so finished art is not covered by a box
  // and a second pass adds nothing.
  if (owner.getComponentInChildren<hv::MeshRenderer>()) return;
  hv::GameObject* v = e.createObject("GreyboxVisual", &owner.transform());
  // The layer is copied once, so the owner's layer must be set before this call, as solidifyLevel
  // does.
  v->setLayer(owner.layer());
  v->transform().setLocalPosition(offset);
  v->transform().setLocalScale(size);
  auto* r = v->addComponent<hv::MeshRenderer>();
  r->mesh = hv::Mesh::primitive(hv::PrimitiveType::Box);
  r->setSharedMaterial(m);
}

void childrenOf(hv::Engine& e, const char* parent, const hv::Vec3& size, const hv::Vec3& offset,
                const std::shared_ptr<hv::Material>& m) {
  hv::GameObject* root = e.find(parent);
  if (!root) return;
  // The visuals go under each child and not under the root, so the child count does not grow while
  // the loop runs.
  for (int i = 0; i < root->transform().childCount(); ++i) addBoxVisual(e, root->transform().child(i)->gameObject(), size, offset, m);
}

// Blocks of the level stand on the physics layers: the slab is floor, the rest is wall.
void solidifyLevel(hv::Engine& e) {
  auto floor = hv::Material::create("Lit", {0.55f, 0.58f, 0.52f}, "GreyboxFloor");
  auto wall = hv::Material::create("Lit", {0.80f, 0.78f, 0.72f}, "GreyboxWall");
  for (GreyboxBlock* block : e.findObjectsOfType<GreyboxBlock>(true)) {
    hv::GameObject& g = block->gameObject();
    // A block is floor when its height is at most half its shorter side. A 20 x 0.2 x 30 slab
    // passes, as 0.2 is below 10; a 10 x 3 x 0.2 wall does not, as 3 is above 0.1; nor does a unit
    // cube, as 1 is above 0.5.
    const bool isFloor = block->size.y <= 0.5f * std::min(block->size.x, block->size.z);
    // A block that already has a collider keeps both it and its layer, so a level piece can opt
    // out of the rule above. It still gets a visual if it has none.
    if (!g.getComponent<hv::Collider>()) {
      g.setLayer(isFloor ? hv::Layers::kGround : hv::Layers::kStructure);
      auto* box = g.addComponent<hv::BoxCollider>();
      box->size = block->size;
    }
    addBoxVisual(e, g, block->size, hv::Vec3::zero(), isFloor ? floor : wall);
  }
  auto desk = hv::Material::create("Lit", {0.62f, 0.45f, 0.28f}, "GreyboxDesk");
  auto bench = hv::Material::create("Lit", {0.40f, 0.30f, 0.22f}, "GreyboxBench");
  auto door = hv::Material::create("Lit", {0.35f, 0.55f, 0.35f}, "GreyboxDoor");
  // Desks and benches hold their sitting point half a metre up; the tops reach 0.75 and 0.45.
  childrenOf(e, "Desks", {1.0f, 0.75f, 0.6f}, {0, -0.125f, 0}, desk);
  // The bench's centre lies 0.275 below the sitting point, at 0.225 above the floor. At 0.45 tall
  // it reaches from 0 to 0.45; a new height needs a new offset to stay on the floor.
  childrenOf(e, "PublicSeats", {1.6f, 0.45f, 0.5f}, {0, -0.275f, 0}, bench);
  // The box reaches from 0.5 below the door object's origin to 1.7 above it, so it meets the floor
  // when that origin is half a metre up.
  if (hv::GameObject* d = e.find("GoToHomeNPCDoor")) addBoxVisual(e, *d, {2.0f, 2.2f, 0.2f}, {0, 0.6f, 0}, door);
}

void lightTheScene(hv::Engine& e) {
  hv::RenderSettings& rs = hv::RenderSettings::of(e);
  // A skybox the scene has chosen is kept, but the ambient light below is overwritten each time,
  // even in a scene with its own lights.
  if (!rs.skybox) rs.skybox = hv::RenderSettings::daySkybox();
  rs.ambientLight = {0.45f, 0.47f, 0.55f, 1};
  // One light of any kind is enough to stop here, so a scene that brings its own lighting does not
  // get a second sun.
  if (!e.findObjectsOfType<hv::Light>(true).empty()) return;
  hv::GameObject* sun = e.createObject("Directional Light");
  sun->transform().setEulerAngles({50, -30, 0});
  sun->addComponent<hv::Light>()->intensity = 1.1f;
}

constexpr float kCameraTargetHeight = 1.4f;

// Raw pointers, meant only for the length of one wiring pass; anything stored in a component is
// turned into a reference first. The controller can be null on a player that came with the scene,
// so it is tested before use.
struct Player {
  hv::GameObject* object = nullptr;
  ThirdPersonCam* controller = nullptr;
  InteractionScript* hands = nullptr;
};

// The orbit that follows the player starts behind it, so the first step of W goes the way it
// faces, and aims at head height: aimed at the feet it looks down on the floor.
void aimOrbit(hv::Engine& e, hv::GameObject& player) {
  // The aim child doubles as a mark that this was done, so a later call does not swing the camera
  // back behind the player.
  if (player.transform().find("CameraTarget")) return;
  for (hv::FreeLookCamera* orbit : e.findObjectsOfType<hv::FreeLookCamera>(true)) {
    if (orbit->follow() != &player.transform()) continue;
    const hv::Vec3 facing = player.transform().forward();
    // Turns the facing into degrees around the vertical axis, measured from +z: facing (0, 0, 1)
    // gives 0 and facing (1, 0, 0) gives 90. The factor is 180 divided by pi.
    orbit->xAxis.value = std::atan2(facing.x, facing.z) * 57.2957795f;
    orbit->yAxis.value = 0.5f;
    // An orbit that was given some other target keeps it; only one aimed at the player's origin,
    // or at nothing, is moved up to the head.
    if (orbit->lookAt() == &player.transform() || !orbit->lookAt()) {
      // As a child of the player the aim point moves along with it, so nothing has to update it
      // each frame.
      hv::GameObject* aim = e.createObject("CameraTarget", &player.transform());
      aim->transform().setLocalPosition({0, kCameraTargetHeight, 0});
      orbit->setLookAt(&aim->transform());
    }
  }
}

Player placePlayer(hv::Engine& e, const char* startAnchor, const hv::Vec3& fallback) {
  Player p;
  // A player already in the scene is used where it stands; the anchor and the fallback matter only
  // when a rig has to be built.
  p.object = e.findWithTag("Player");
  if (!p.object) {
    hv::Vec3 start = fallback;
    hv::Vec3 facing = hv::Vec3::forward();
    if (hv::GameObject* anchor = e.find(startAnchor)) {
      start = anchor->transform().position();
      facing = anchor->transform().forward();
    }
    PlayerRig rig = PlayerRig::assemble(e, start);
    p.object = rig.player;
    // The vertical part of the facing is dropped, so a tilted anchor turns the player without
    // leaning it.
    rig.player->transform().setRotation(hv::Quat::lookRotation({facing.x, 0, facing.z}));
  }
  aimOrbit(e, *p.object);
  p.controller = p.object->getComponent<ThirdPersonCam>();
  p.hands = p.object->getComponent<InteractionScript>();
  // Hands are installed before the links below, which dereference them. The player object is
  // certain to exist by this point.
  if (!p.hands) p.hands = InstallPlayerHands(*p.object);
  if (p.controller) {
    // The camera is tagged only when it does not yet have the tag, so that lookups by "MainCamera"
    // find the player's own.
    if (hv::GameObject* cam = p.controller->cam.live(); cam && !cam->compareTag("MainCamera")) cam->setTag("MainCamera");
    ControllerInteractionLink::connect(*p.controller, *p.hands);
    // The controller animates whatever model it is given; until the character's model is put
    // in, an empty one keeps its parameters.
    if (!p.controller->GetAnim()) {
      // The placeholder model hangs under the player so its animator and event script sit together
      // on one object.
      hv::GameObject* model = e.createObject("GreyboxModel", &p.object->transform());
      auto* animator = model->addComponent<hv::Animator>();
      // The animator is handed over only if its controller loads; otherwise the player's
      // controller goes on without one.
      if (animator->loadController("Animators/Player")) p.controller->SetCharacterAnimator(animator);
      model->addComponent<AnimatorEventScript>()->interactionScript = hv::refOf(p.hands);
    }
  }
  // The hub hands these on to every NPC it spawns and to the player's preparation.
  if (GameScript* hub = e.findObjectOfType<GameScript>()) {
    // Each field is filled only when empty, so references set up in the scene win over the ones
    // found here.
    if (!hub->player.alive()) hub->player = p.object->ref();
    if (!hub->interactionScript.alive()) hub->interactionScript = hv::refOf(p.hands);
    if (!hub->playerscript.alive() && p.controller) hub->playerscript = hv::refOf(p.controller);
    if (!hub->weaponEquipScript.alive()) hub->weaponEquipScript = hv::refOf(p.object->getComponent<WeaponEquipScript>());
    if (!hub->cam.alive() && p.controller) hub->cam = p.controller->cam;
  }
  // The evidence script needs the same hands and controller, and gets them by the same rule of
  // filling empty fields only.
  if (auto* evidence = e.findObjectOfType<PoliceInvestigationScript>(true)) {
    if (!evidence->interactionScript.alive()) evidence->interactionScript = hv::refOf(p.hands);
    if (!evidence->playerMovementScript.alive() && p.controller) evidence->playerMovementScript = hv::refOf(p.controller);
  }
  return p;
}

// Returns the window the scene already has, or makes one under the canvas, or without a parent
// when there is no canvas. The result can be null, either because the template did not load, which
// is logged, or because its root lacks the component, so callers test it.
template <class T>
T* placeWindow(hv::Engine& e, const std::string& path, hv::GameObject* canvas) {
  if (T* existing = e.findObjectOfType<T>(true)) return existing;
  hv::GameObject* g = e.resources().instantiate(path, canvas ? &canvas->transform() : nullptr);
  if (!g) {
    hv::Log::error("the school has no '{}' window: its template did not load", path);
    return nullptr;
  }
  return g->getComponent<T>();
}

// Every NPC's detection arrow hangs under one parent over the whole screen, under the windows.
void placeDetectionArrowParent(hv::Engine& e) {
  GameScript* hub = e.findObjectOfType<GameScript>();
  hv::GameObject* canvas = e.find("Canvas");
  // Nothing is done without a hub to hold the parent, and a parent that is still alive is not
  // replaced.
  if (!hub || !canvas || hub->detectionArrowParent.alive()) return;
  hv::GameObject* parent = e.createObject("DetectionArrows", &canvas->transform());
  hv::RectTransform::of(*parent).stretchToParent();
  // The windows are already on the canvas when this runs, and a new child would be drawn over
  // them. Moving it to the front of the list puts it beneath them whatever the order of creation.
  parent->transform().setAsFirstSibling();
  hub->detectionArrowParent = parent->ref();
}

// The investigation's screen stands on its own canvas, so hiding the HUD's canvas for the play
// leaves it shown; it looks at the set through the set's own camera.
void placeInvestigationScreen(hv::Engine& e, const Player& p) {
  if (e.findObjectOfType<PoliceInvestigationScreenScript>(true)) return;
  hv::GameObject* g = e.resources().instantiate(PoliceInvestigationScreenScript::kTemplatePath);
  auto* screen = g ? g->getComponent<PoliceInvestigationScreenScript>() : nullptr;
  // Covers both a template that did not load and one whose root lacks the screen's script.
  if (!screen) {
    hv::Log::error("the school has no investigation screen: its template did not load");
    return;
  }
  if (p.controller) screen->playerScript = hv::refOf(p.controller);
  if (p.object) screen->weaponEquipScr = hv::refOf(p.object->getComponent<WeaponEquipScript>());
  screen->gameCore = hv::refOf(e.findObjectOfType<GameScript>());
  if (hv::GameObject* canvas = e.find("Canvas")) screen->mainCanvas = canvas->ref();
  if (hv::GameObject* spot = e.find("PoliceInvestigationSet/FoundWeaponPlaceholder")) screen->foundWeaponPlaceholder = spot->ref();
  if (hv::GameObject* view = e.find("PoliceInvestigationSet/SetCamera")) {
    auto* camera = view->getComponent<hv::Camera>();
    // The set's camera object may be a bare marker, so the component is added when needed. The
    // field of view is set in either case.
    if (!camera) camera = view->addComponent<hv::Camera>();
    camera->fieldOfView = 62.0f;
    // The set's camera starts off so that it does not draw alongside the player's; the screen gets
    // its object to work with.
    camera->setEnabled(false);
    screen->investigationObjects = view->ref();
  }
}

void doSchool(hv::Engine& e, hv::Scene&) { SchoolWiring::wire(e); }

}  // namespace

// The tip window is always pointed at this game-over screen, but the screen's canvas and player
// model are set only when empty. The controller may be null, and the model is then left alone.
void SchoolWiring::wireWindows(hv::Engine& e, TipScript& tip, GameoverScreenScript& screen, ThirdPersonCam* controller) {
  tip.gameoverScreen = hv::refOf(&screen);
  if (hv::GameObject* canvas = e.find("Canvas"); canvas && !screen.mainCanvas.alive())
    screen.mainCanvas = hv::refOf(canvas->getComponent<hv::Canvas>());
  if (controller && !screen.playerModel.alive()) screen.playerModel = controller->gameObject().ref();
}

// Links the HUD and the hands in both directions: the prompt and the tool tab learn whose hands
// they show, and the hands learn which tab holds their tools. Links that are already alive are
// kept.
void SchoolWiring::placeHud(hv::Engine& e, InteractionScript& hands) {
  hv::GameObject* canvas = e.find("Canvas");
  if (auto* prompt = placeWindow<InteractionPromptView>(e, "UI/InteractionPrompt", canvas); prompt && !prompt->hands.alive())
    prompt->hands = hands.self<InteractionScript>();
  if (auto* tab = placeWindow<ToolInventoryManager>(e, "UI/ToolSlotTab", canvas)) {
    if (!tab->hands.alive()) tab->hands = hands.self<InteractionScript>();
    if (!hands.inventoryManager.alive()) hands.inventoryManager = tab->self<ToolInventoryManager>();
  }
}

void SchoolWiring::wire(hv::Engine& e) {
  hv::Engine::AwakeBatch batch(e);
  solidifyLevel(e);
  lightTheScene(e);
  // The player goes first because the windows, the HUD and the investigation screen below all take
  // its parts. The anchor's pose is used when it exists, and kPlayerStart otherwise.
  Player p = placePlayer(e, kPlayerStartAnchor, kPlayerStart);

  hv::GameObject* canvas = e.find("Canvas");
  AlertWindowManager* hints = placeWindow<AlertWindowManager>(e, AlertWindowManager::kTemplatePath, canvas);
  TipScript* tip = placeWindow<TipScript>(e, "UI/TipWindow", canvas);
  GameoverScreenScript* screen = placeWindow<GameoverScreenScript>(e, "UI/GameOverScreen", canvas);
  (void)hints;
  // The two windows are linked only when both exist; if one template fails, the other still works
  // without the link.
  if (tip && screen) wireWindows(e, *tip, *screen, p.controller);
  if (p.hands) placeHud(e, *p.hands);
  // The hub is looked up again for each window, so a scene without one skips these lines and still
  // gets its windows.
  if (GameScript* hub = e.findObjectOfType<GameScript>(); hub && tip && !hub->tipScript.alive()) hub->tipScript = hv::refOf(tip);
  if (GameScript* hub = e.findObjectOfType<GameScript>(); hub && screen && !hub->gameoverScreenScript.alive())
    hub->gameoverScreenScript = hv::refOf(screen);
  placeDetectionArrowParent(e);
  placeInvestigationScreen(e, p);
  if (auto* panel = placeWindow<ConclusionPanel>(e, ConclusionPanel::kTemplatePath, canvas))
    if (GameScript* hub = e.findObjectOfType<GameScript>(); hub && !hub->conclusion.alive()) hub->conclusion = hv::refOf(panel);

  // Added once per scene, on an object of its own, so wiring twice does not leave two dressers at
  // work.
  if (!e.findObjectOfType<GreyboxDresser>(true)) e.createObject("GreyboxDresser")->addComponent<GreyboxDresser>();

  // The player's noises (a thrown tool's landing, a blunt smash) go to the school's noise service.
  if (!e.findObjectOfType<DistractingSoundScript>(true))
    e.createObject(DistractingSoundScript::kObjectName)->addComponent<DistractingSoundScript>();
  // Comes after the HUD and the tip window, because the menu finds the prompt, the tool tab and
  // the hub's tip window by searching for them.
  PauseMenuWiring::place(e);
  DialogueWiring::place(e);
}

// The lighter path for the home and the town, which call it before adding their own pieces. If the
// start anchor is not found, the player is placed at the world's origin.
void SchoolWiring::wireRoomScene(hv::Engine& e, const char* startAnchor) {
  hv::Engine::AwakeBatch batch(e);
  solidifyLevel(e);
  lightTheScene(e);
  Player p = placePlayer(e, startAnchor, hv::Vec3::zero());
  hv::GameObject* canvas = e.find("Canvas");
  placeWindow<AlertWindowManager>(e, AlertWindowManager::kTemplatePath, canvas);
  TipScript* tip = placeWindow<TipScript>(e, "UI/TipWindow", canvas);
  GameoverScreenScript* screen = placeWindow<GameoverScreenScript>(e, "UI/GameOverScreen", canvas);
  if (tip && screen) wireWindows(e, *tip, *screen, p.controller);
  if (p.hands) placeHud(e, *p.hands);
  if (GameScript* hub = e.findObjectOfType<GameScript>(); hub && tip && !hub->tipScript.alive()) hub->tipScript = hv::refOf(tip);
  if (GameScript* hub = e.findObjectOfType<GameScript>(); hub && screen && !hub->gameoverScreenScript.alive())
    hub->gameoverScreenScript = hv::refOf(screen);
  // lightTheScene has already made sure there is at least one light, so a hub without one gets a
  // reference here. With several lights the last one found is kept.
  if (GameScript* hub = e.findObjectOfType<GameScript>(); hub && !hub->sceneLight.alive())
    for (hv::Light* light : e.findObjectsOfType<hv::Light>(true)) hub->sceneLight = hv::refOf(light);
  if (!e.findObjectOfType<GreyboxDresser>(true)) e.createObject("GreyboxDresser")->addComponent<GreyboxDresser>();
  PauseMenuWiring::place(e);
}

// The scene's name has to match exactly, since it is what ties the school's wiring to the scene.
HV_DECORATE_SCENE("Game 1", doSchool);
