/*
 * Runs the game-over sequence in steps. Init stops play and starts the background; the remaining
 * steps arrive as messages by name, and they show the text, free the cursor with the menu button,
 * and move the player to the game-over layer. Nothing here undoes a step.
 */
#include "ui/GameoverScreenScript.h"

#include "core/GameServices.h"
#include "platform/core/GameObject.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "platform/ui/Canvas.h"
#include "platform/anim/ClipPlayer.h"

GameoverScreenScript::GameoverScreenScript() {
  // Each name must match the one the sender uses, such as the relays in the game-over template, or
  // the step does not run.
  bindMessage("ShowGameOverText", [this](const hv::MessageArg&) { ShowGameOverText(); });
  bindMessage("SetCursorVisible", [this](const hv::MessageArg&) { SetCursorVisible(); });
  bindMessage("SetPlayerMeshVisibleToCamera", [this](const hv::MessageArg&) { SetPlayerMeshVisibleToCamera(); });
  bindMessage("SetGameOverText", [this](const hv::MessageArg&) { SetGameOverText(); });
}

void GameoverScreenScript::Init() {
  started_ = true;
  gameObject().setActive(true);
  ThirdPersonCam* controller = playerController();
  if (controller) {
    controller->ToggleThirdPersonCamera(false);
    controller->halted = true;
  }
  GameServices::of(engine()).pauseMenu->disablePausing();
  if (InteractionScript* hands = InteractionScript::Singleton(engine())) hands->CanInteract = false;
  if (hv::Canvas* c = mainCanvas.get()) c->setEnabled(false);
  if (controller && controller->GetAnim()) controller->GetAnim()->play(kPlayerState);
  if (hv::ClipPlayer* bg = gameOverBackground.get()) {
    bg->gameObject().setActive(true);
    bg->play(kBackgroundClip);
  }
  // Only made active here; its show clip waits for ShowGameOverText.
  if (hv::ClipPlayer* s = gameOverScreen.get()) s->gameObject().setActive(true);
}

void GameoverScreenScript::ShowGameOverText() {
  if (hv::ClipPlayer* s = gameOverScreen.get()) s->play(kShowClip);
}

void GameoverScreenScript::SetCursorVisible() {
  GameServices::of(engine()).pauseMenu->showCursor(true);
  if (hv::GameObject* b = menuButton.get()) b->setActive(true);
}

void GameoverScreenScript::SetPlayerMeshVisibleToCamera() {
  hv::GameObject* model = playerModel.get();
  if (!model) return;
  model->visit([](hv::GameObject& g) {
    g.setLayer(kGameOverLayer);
    return true;
  });
}

// Init checks the result before each use, so a scene with no controller still gets the rest of the
// sequence.
ThirdPersonCam* GameoverScreenScript::playerController() const {
  if (hv::GameObject* player = playerModel.live())
    if (auto* c = player->getComponent<ThirdPersonCam>()) return c;
  return ThirdPersonCam::Singleton(engine());
}
