/*
 * Finds or creates the pause menu and the HUD controls under a scene's canvas, then fills the
 * menu's references by searching the scene. PauseMenuWiring::place does all the work: the home and
 * town decorators call it, and so does the school and room wiring once the player and HUD exist.
 * The hub, tip window and post-processing volume are filled only where empty, while the canvas and
 * most HUD references are looked up afresh on each call. It returns null when the canvas or the
 * menu's template is absent; other absent pieces just leave their references empty.
 */
#include "content/wiring/PauseMenuWiring.h"

#include "core/GameScript.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/OnScreenJoystick.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "player/ToolInventoryManager.h"
#include "ui/InteractionPromptView.h"
#include "ui/PauseMenu.h"
#include "ui/ReputationBarScript.h"
#include "ui/TipScript.h"

namespace {

// An absent root or path gives an empty reference, so callers can pass a HUD that failed to load
// without testing it first.
hv::Ref<hv::GameObject> under(hv::GameObject* root, const char* path) {
  if (!root) return {};
  hv::Transform* t = root->transform().find(path);
  return t ? t->gameObject().ref() : hv::Ref<hv::GameObject>();
}

// Only the home sets roomSave. place also returns a menu that was already there, so the flag is
// set whether or not this call created it.
void doHome(hv::Engine& e, hv::Scene&) {
  if (PauseMenu* m = PauseMenuWiring::place(e)) m->roomSave = true;
}
void doTown(hv::Engine& e, hv::Scene&) { PauseMenuWiring::place(e); }

}  // namespace

PauseMenu* PauseMenuWiring::place(hv::Engine& e) {
  hv::GameObject* canvasObject = e.find("Canvas");
  if (!canvasObject) {
    hv::Log::error("scene '{}' has no \"Canvas\" for its pause menu", e.activeScene().name());
    return nullptr;
  }
  hv::Engine::AwakeBatch batch(e);
  hv::Transform& c = canvasObject->transform();
  // The HUD is looked up by name, which is why a new instance is renamed below: a second call then
  // finds it and does not add another.
  hv::GameObject* hud = c.find(kHudControls) ? &c.find(kHudControls)->gameObject() : nullptr;
  if (!hud) {
    hud = e.resources().instantiate(kHudTemplate, &c);
    if (hud) hud->setName(kHudControls);
  }
  PauseMenu* menu = e.findObjectOfType<PauseMenu>(true);
  if (!menu) {
    hv::GameObject* g = e.resources().instantiate(PauseMenu::kTemplatePath, &c);
    if (!g) {
      hv::Log::error("scene '{}' has no pause menu: its template did not load", e.activeScene().name());
      return nullptr;
    }
    g->setName("PauseMenu");
    menu = g->getComponent<PauseMenu>();
  }

  GameScript* hub = e.findObjectOfType<GameScript>();
  if (hub && !menu->GameCore.alive()) menu->GameCore = hub->self<GameScript>();
  // The hub's tip window is preferred, so that the menu and the hub act on the same one; the scene
  // search is only for a hub that has none, or for no hub.
  if (!menu->tipWindow.alive()) {
    if (hub && hub->tipScript.alive())
      menu->tipWindow = hub->tipScript;
    else
      menu->tipWindow = hv::refOf(e.findObjectOfType<TipScript>(true));
  }
  if (!menu->postProcessingVolume.alive()) menu->postProcessingVolume = hv::refOf(e.findObjectOfType<hv::PostProcessVolume>(true));
  menu->canvas = hv::refOf(canvasObject->getComponent<hv::Canvas>());

  // The player, where the scene has one.
  ThirdPersonCam* controller = e.findObjectOfType<ThirdPersonCam>(true);
  // The hands and camera are taken from the controller's own object first, so they belong to the
  // same player. Without a controller these fields are left as they were.
  if (controller) {
    menu->script2 = hv::refOf(controller);
    if (auto* hands = controller->getComponent<InteractionScript>()) menu->script1 = hv::refOf(hands);
    if (hv::GameObject* camObject = controller->cam.live()) {
      menu->cam = hv::refOf(camObject->getComponent<hv::Camera>());
      menu->cameraBrain = hv::refOf(camObject->getComponent<hv::CameraBrain>());
    }
    // Only an orbit that follows this player counts, so cameras set on anything else are ignored.
    // If several follow the player, the last one found is kept.
    for (hv::FreeLookCamera* orbit : e.findObjectsOfType<hv::FreeLookCamera>(true))
      if (orbit->follow() == &controller->transform()) menu->cameraS = hv::refOf(orbit);
  }
  // Covers a scene without a controller, or one whose hands sit on another object.
  if (!menu->script1.alive()) menu->script1 = hv::refOf(e.findObjectOfType<InteractionScript>(true));

  // The HUD the menu switches.
  menu->timeGFX = under(canvasObject, "Clock");
  menu->scheduleGFX = under(canvasObject, "PeriodLabel");
  if (auto* prompt = e.findObjectOfType<InteractionPromptView>(true)) menu->interactionText = prompt->gameObject().ref();
  if (auto* tab = e.findObjectOfType<ToolInventoryManager>(true)) menu->invGUI = tab->gameObject().ref();
  if (auto* bar = e.findObjectOfType<ReputationBarScript>(true)) menu->reputationBar = bar->gameObject().ref();
  if (hub && hub->phoneButton.alive())
    menu->phoneButton = hub->phoneButton;
  else
    menu->phoneButton = under(canvasObject, "PhoneButton");
  // These paths are relative to the HUD controls, not to the canvas. Renaming a child in the
  // template empties the matching reference without any error being logged.
  menu->joyst1 = under(hud, "Joystick");
  if (hv::GameObject* j = menu->joyst1.get()) menu->joystick = hv::refOf(j->getComponent<hv::OnScreenJoystick>());
  menu->giggleButton = under(hud, "GiggleButton");
  menu->throwItemButton = under(hud, "ThrowItemButton");
  menu->crouchButton = under(hud, "CrouchButton");
  menu->menuButton = under(hud, "MenuButton");
  menu->runButton = under(hud, "RunButton");
  menu->phoneIconDesktop = under(hud, "PhoneIconDesktop");
  menu->notifIcon = under(hud, "PhoneIconDesktop/NotifIcon");
  menu->fps = under(hud, "FPS");
  // The phone's menu button opens the pause menu as the key does.
  if (hv::GameObject* b = menu->menuButton.get())
    if (auto* button = b->getComponent<hv::Button>()) {
      hv::Ref<PauseMenu> m = menu->self<PauseMenu>();
      button->onClick.addListener([m] {
        if (PauseMenu* p = m.live()) p->OpenMenu();
      });
    }
  return menu;
}

HV_DECORATE_SCENE("GirlRoom", doHome);
HV_DECORATE_SCENE("TownScene", doTown);
