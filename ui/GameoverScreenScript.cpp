#include "ui/GameoverScreenScript.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#if __has_include("platform/anim/ClipPlayer.h")
#include "platform/anim/ClipPlayer.h"
#define HV_HINTS_HAVE_CLIPS 1
#endif

void GameoverScreenScript::awake() {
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
#ifdef HV_HINTS_HAVE_CLIPS
  if (hv::ClipPlayer* bg = gameOverBackground.get()) {
    bg->gameObject().setActive(true);
    bg->play(kBackgroundClip);
  }
  if (hv::ClipPlayer* s = gameOverScreen.get()) s->gameObject().setActive(true);
#endif
}

void GameoverScreenScript::ShowGameOverText() {
#ifdef HV_HINTS_HAVE_CLIPS
  if (hv::ClipPlayer* s = gameOverScreen.get()) s->play(kShowClip);
#endif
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
