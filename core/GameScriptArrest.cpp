// The ways a school day ends badly (an arrest, a witness telling a teacher, the police), the
// restart of the day, the way back to the menu, the police call and the dropped gloves.
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "ui/GameoverScreenScript.h"
#include "ui/TipScript.h"

namespace {

TipScript* tipOf(const GameScript& hub) {
  if (TipScript* t = hub.tipScript.live()) return t;
  return hub.engine().findObjectOfType<TipScript>(true);
}

InfoHandlerScript* handlerOf(GameScript& hub) {
  if (InfoHandlerScript* h = hub.infoHandler.live()) return h;
  return InfoHandlerScript::Singleton(hub.engine());
}

void openRestartTip(GameScript& hub, const std::string& text, TipScript::ButtonTask task) {
  TipScript* tip = tipOf(hub);
  if (!tip) {
    hv::Log::error("the day ended but the scene has no tip window to say so: \"{}\"", text);
    return;
  }
  tip->OpenTipWindow(text, task);
}

}  // namespace

GameoverScreenScript* GameScript::GameoverScreen() const {
  if (GameoverScreenScript* s = gameoverScreenScript.live()) return s;
  return engine().findObjectOfType<GameoverScreenScript>(true);
}

bool GameScript::DayHasEnded() const {
  if (m_leftSchool) return true;
  // A restart tip keeps its game over after its button was pressed, while the school reloads;
  // only a revive lifts it.
  if (TipScript* tip = tipOf(*this); tip && tip->isGameOver) return true;
  GameoverScreenScript* screen = GameoverScreen();
  return screen && screen->IsShown();
}

void GameScript::OnArrest(bool isTeacher) {
  if (DayHasEnded()) return;
  openRestartTip(*this, LocString(isTeacher ? apprehendedByTeacher : apprehendedByStud), TipScript::ButtonTask::RestartGame);
}

void GameScript::OnTrespassApprehending() {
  if (DayHasEnded()) return;
  openRestartTip(*this, LocString(informedPlayerTrespassedCaught), TipScript::ButtonTask::RestartGameNoAd);
}

void GameScript::OnBeingToldTeacher(std::string npcname, Interactable::RunToTeacherMotive motive) {
  // A witness who reaches a teacher after the player got away tells nobody who can still act.
  if (DayHasEnded()) return;
  const std::string& key =
      motive == Interactable::RunToTeacherMotive::InformPlayerTrespass ? informedPlayerTrespassed : informedPlayerCommCrime;
  GameServices::of(engine()).ads->loadRewardedAd();
  openRestartTip(*this, LocString(key, {npcname}), TipScript::ButtonTask::RestartGame);
}

void GameScript::GameOver(GameOverType gameOverType) {
  if (gameOverType != GameOverType::Arrested && gameOverType != GameOverType::Exposed) return;
  if (DayHasEnded()) return;
  FreezePlayer();
  ShowGameOverScreen();
}

void GameScript::FreezePlayer() {
  HideTipArrow();
  ThirdPersonCam* controller = playerscript.live() ? playerscript.live() : ThirdPersonCam::Singleton(engine());
  if (controller) controller->halted = true;
  GameServices::of(engine()).pauseMenu->disablePausing();
  InteractionScript* hands = interactionScript.live() ? interactionScript.live() : InteractionScript::Singleton(engine());
  if (hands) hands->setEnabled(false);
}

void GameScript::ShowGameOverScreen() {
  GameoverScreenScript* screen = GameoverScreen();
  if (!screen) {
    hv::Log::error("the game is over but the scene has no game-over screen");
    return;
  }
  // Started once: a second start would replay its fade over the finished screen.
  if (screen->IsShown()) return;
  screen->Init();
}

void GameScript::HideTipArrow() { GameServices::of(engine()).hud->hideHelpArrow(); }

bool GameScript::RestartGame() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) {
    hv::Log::error("the day can't restart: no information handler in the game");
    return false;
  }
  // A second press while the school is already reloading must not change the run state again.
  if (h->IsLoading()) return false;
  // Nothing of the failed day was committed, so only what the day itself recorded is undone: a
  // prisoner taken today is let go, one taken on an earlier day is still held.
  h->kidnappedCharacter = prisonerAtDayStart.value_or(std::string());
  h->noticedBySenpai = false;
  return h->StartNewGame(playerName);
}

void GameScript::SendToMenu() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) {
    hv::Log::error("no information handler to go back to the menu with");
    return;
  }
  GameServices::of(engine()).ads->playAnAd();
  h->LoadMenuScene();
}

void GameScript::SendToMenuCrash() {
  InfoHandlerScript* h = handlerOf(*this);
  if (!h) {
    hv::Log::error("no information handler to go back to the menu with");
    return;
  }
  h->LoadMenuScene(true);
}

void GameScript::CallPolice() {
  if (policeCalled) return;
  policeCalled = true;
  GameServices& s = GameServices::of(engine());
  s.hint(HintText::PoliceCalled);
  // A countdown already running (set by hand) keeps its time: one arrival, never two.
  if (!s.police->timerRunning()) s.police->startTimer(kPoliceArrivalSeconds);
}

void GameScript::SetPoliceTimer(int timeToArrive) { GameServices::of(engine()).police->startTimer(timeToArrive); }

void GameScript::ResetPoliceTimer() { GameServices::of(engine()).police->stopTimer(); }

void GameScript::StartPoliceInvestigation() {
  FreezeAllNPCS();
  GameServices::of(engine()).police->investigate();
}

void GameScript::InstantiateGlovesOnPlayersPlace() {
  if (glovesPrefab.empty()) return;
  ThirdPersonCam* controller = playerscript.live() ? playerscript.live() : ThirdPersonCam::Singleton(engine());
  if (!controller) return;
  if (!engine().resources().hasTemplate(glovesPrefab)) {
    hv::Log::error("the gloves template '{}' does not exist", glovesPrefab);
    return;
  }
  hv::GameObject* gloves = engine().resources().instantiate(glovesPrefab);
  if (!gloves) return;
  gloves->transform().setPosition(controller->transform().position() - hv::Vec3{0, kGlovesDropBelowPlayer, 0});
}
