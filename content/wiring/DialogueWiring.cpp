/*
 * Finds the scene's conversation component, or makes one from its template, then fills in its
 * references by searching the scene. One already present is reused and still gets its timings and
 * links set. The player's controller is looked up first because the cameras and the hands are
 * reached through it, and the inventory is then reached through the hands. Null comes back when
 * the canvas or the template's component is missing, and both cases are logged.
 */
#include "content/wiring/DialogueWiring.h"

#include "crime/PoliceInvestigationScript.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "story/DialogueScript.h"
#include "story/DialogueTemplates.h"
#include "ui/AlertWindowManager.h"
#include "ui/PauseMenu.h"
#include "ui/TipScript.h"

DialogueScript* DialogueWiring::place(hv::Engine& e) {
  DialogueScript* d = e.findObjectOfType<DialogueScript>(true);
  if (!d) {
    hv::GameObject* canvas = e.find("Canvas");
    if (!canvas) {
      hv::Log::error("the school has no \"Canvas\" for its conversations");
      return nullptr;
    }
    hv::GameObject* g = e.resources().instantiate(DialogueTemplates::kInterfacePath, &canvas->transform());
    d = g ? g->getComponent<DialogueScript>() : nullptr;
    if (!d) {
      hv::Log::error("the school has no conversations: the template '{}' did not load", DialogueTemplates::kInterfacePath);
      return nullptr;
    }
    g->setName(DialogueTemplates::kInterfaceName);
  }
  d->timeToFollow = DialogueTemplates::kFollowSeconds;
  d->timeToFollowToReport = DialogueTemplates::kFollowToReportSeconds;
  if (ThirdPersonCam* controller = e.findObjectOfType<ThirdPersonCam>(true)) {
    d->playermovement = hv::refOf(controller);
    d->playertransform = controller->gameObject().ref();
    d->mCam = controller->cam;
    if (hv::GameObject* c = controller->cam.live()) d->cBrain = hv::refOf(c->getComponent<hv::CameraBrain>());
    // There is no break, so if several orbits follow the player the last one found is kept; with
    // no match `cam` stays as it was.
    for (hv::FreeLookCamera* orbit : e.findObjectsOfType<hv::FreeLookCamera>(true))
      if (orbit->follow() == &controller->transform()) d->cam = hv::refOf(orbit);
    if (auto* hands = controller->getComponent<InteractionScript>()) d->playerapi = hv::refOf(hands);
  }
  // The scene-wide search is a fallback for when the controller's own object gave no hands.
  if (!d->playerapi.alive()) d->playerapi = hv::refOf(e.findObjectOfType<InteractionScript>(true));
  // The inventory the hands already use comes first, so conversation and hands work on the same
  // items.
  if (InteractionScript* hands = d->playerapi.live(); hands && hands->inv.alive()) d->playerInventory = hands->inv;
  if (!d->playerInventory.alive()) d->playerInventory = hv::refOf(e.findObjectOfType<PlayerInventory>(true));
  d->pauseMenu = hv::refOf(e.findObjectOfType<PauseMenu>(true));
  d->tipScript = hv::refOf(e.findObjectOfType<TipScript>(true));
  d->alertWindow = hv::refOf(e.findObjectOfType<AlertWindowManager>(true));
  d->polizeiInvestigation = hv::refOf(e.findObjectOfType<PoliceInvestigationScript>(true));
  return d;
}
