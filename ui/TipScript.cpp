#include "ui/TipScript.h"

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "player/ThirdPersonCam.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/GameoverScreenScript.h"

namespace {
// The pause menu's camera switch is the controller's orbit.
void toggleCamera(hv::Engine& e, bool on) {
  if (ThirdPersonCam* c = ThirdPersonCam::Singleton(e)) c->ToggleThirdPersonCamera(on);
}
}  // namespace

TipScript::ReviveOffer TipScript::DecideReviveOffer(int revivesThisRun, float lastReviveTime, float now) {
  ReviveOffer offer;
  bool cooledDown = now - lastReviveTime > kReviveCooldownSeconds;
  bool offered = revivesThisRun < kMaxRevivesPerRun && (cooledDown || revivesThisRun == 0);
  offer.showLoadText = offered;
  offer.showTryLaterText = !offered;
  offer.mayBeClickable = offered;
  return offer;
}

bool TipScript::gameOverOnScreen() const {
  if (isOnScreen && isGameOver) return true;
  GameoverScreenScript* screen = gameoverScreen.live();
  return screen && screen->IsShown();
}

void TipScript::OpenTipWindow(std::string content, ButtonTask task) {
  if (gameOverOnScreen()) {
    hv::Log::info("tip dropped: the game is already over");
    return;
  }
  if (hv::Text* t = tipText.live()) t->setText(std::move(content));
  buttonTask = task;
  if (hv::Text* caption = tipButtonText.live()) {
    const hv::LocalizedString& c = task == ButtonTask::HideTip ? hideTipCaption : task == ButtonTask::Ending ? endingCaption : restartCaption;
    if (!c.empty()) caption->setLocalizedString(c);
  }
  GameServices::of(engine()).actions->dropPulledBody();
  engine().setTimeScale(0.0f);
  gameObject().setActive(true);
  // Activation marks the window on screen; a tip over an already active window still is.
  isOnScreen = true;
  if (task != ButtonTask::HideTip) {
    GameServices::of(engine()).achievements->onGettingArrested();
    isGameOver = true;
  }
  if (task != ButtonTask::RestartGame) {
    if (hv::Button* b = watchAdButton.get()) b->gameObject().setActive(false);
    return;
  }
  prepareReviveOffer();
}

void TipScript::prepareReviveOffer() {
  Ads& ads = *GameServices::of(engine()).ads;
  int revives = ads.timesRewardedAdPlayedInSession();
  float last = ads.timeWhenRewardedAdWasSuccessfullyShown();
  ReviveOffer offer = DecideReviveOffer(revives, last, static_cast<float>(engine().time().time));
  if (hv::GameObject* g = tryLaterText.get()) g->setActive(offer.showTryLaterText);
  // Both notices at once would contradict each other, so the one not meant is hidden.
  if (hv::GameObject* g = loadText.get()) g->setActive(offer.showLoadText);
  if (hv::Button* b = watchAdButton.get()) {
    if (!offer.mayBeClickable) b->setInteractable(false);
    b->gameObject().setActive(true);
  }
}

void TipScript::CloseWindow() {
  switch (buttonTask) {
    case ButtonTask::HideTip:
      engine().setTimeScale(1.0f);
      break;
    case ButtonTask::RestartGame:
    case ButtonTask::RestartGameNoAd:
      // Without a hub the day would sit frozen behind a closed window; say so.
      if (GameScript* hub = GameScript::Singleton(engine()))
        hub->RestartGame();
      else
        hv::Log::error("tip window: no hub to restart the day with");
      break;
    case ButtonTask::Ending: {
      hv::GameObject* g = engine().find(kInformationHandler);
      InfoHandlerScript* handler = g ? g->getComponent<InfoHandlerScript>() : nullptr;
      if (handler) handler->LoadMenuScene();
      else hv::Log::error("tip window: no '{}' to return to the menu with", kInformationHandler);
      break;
    }
  }
  isOnScreen = false;
  toggleCamera(engine(), true);
  GameServices::of(engine()).pauseMenu->disableScripts(true);
  gameObject().setActive(false);
}

void TipScript::CloseAfterRevive() {
  isGameOver = false;
  isOnScreen = false;
  gameObject().setActive(false);
}

std::string TipScript::shownText() const {
  hv::Text* t = tipText.get();
  return t ? t->text() : std::string();
}

void TipScript::onEnable() {
  isOnScreen = true;
  toggleCamera(engine(), false);
}

void TipScript::onDisable() { buttonTask = ButtonTask::HideTip; }
