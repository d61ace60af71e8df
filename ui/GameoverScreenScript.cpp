#include "ui/GameoverScreenScript.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/anim/ClipPlayer.h"

GameoverScreenScript::GameoverScreenScript() {
  bindMessage("ShowGameOverText", [this](const hv::MessageArg&) { ShowGameOverText(); });
  bindMessage("SetCursorVisible", [this](const hv::MessageArg&) { SetCursorVisible(); });
  bindMessage("SetPlayerMeshVisibleToCamera", [this](const hv::MessageArg&) { SetPlayerMeshVisibleToCamera(); });
  bindMessage("SetGameOverText", [this](const hv::MessageArg&) { SetGameOverText(); });
}

void GameoverScreenScript::Init() {
  started_ = true;
  gameObject().setActive(true);
  if (services.toggleCamera) services.toggleCamera(false);
  if (services.disablePauseAndInteraction) services.disablePauseAndInteraction();
  if (hv::Canvas* c = mainCanvas.get()) c->setEnabled(false);
  if (services.playPlayerState) services.playPlayerState(kPlayerState);
  if (hv::ClipPlayer* bg = gameOverBackground.get()) {
    bg->gameObject().setActive(true);
    bg->play(kBackgroundClip);
  }
  if (hv::ClipPlayer* s = gameOverScreen.get()) s->gameObject().setActive(true);
}

void GameoverScreenScript::ShowGameOverText() {
  if (hv::ClipPlayer* s = gameOverScreen.get()) s->play(kShowClip);
}

void GameoverScreenScript::SetCursorVisible() {
  if (services.showCursor) services.showCursor(true);
}

void GameoverScreenScript::SetPlayerMeshVisibleToCamera() {
  hv::GameObject* model = playerModel.get();
  if (!model) return;
  model->visit([](hv::GameObject& g) {
    g.setLayer(kGameOverLayer);
    return true;
  });
}
