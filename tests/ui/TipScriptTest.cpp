/*
 * Checks the window that stops the game to show a hint or announce an arrest, and the game-over
 * screen that takes over from play. A test builds a world whose services record their calls, opens
 * the window with a task, presses its button through the input driver, then compares the window's
 * state, the time scale and the records. The task decides whether the button resumes play,
 * restarts the day or returns to the menu. Once a game over holds the window, later tips must
 * leave it alone until a revive closes it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HintWorld.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "player/ThirdPersonCam.h"
#include "support/RecordingServices.h"
#include "platform/ui/Button.h"

namespace {

using Task = TipScript::ButtonTask;
using hvtest::HintWorld;

// A school scene's tip window with the hub, the cross-scene handler and the player's controller,
// and the pause menu, achievements, ads and body pulling stood in by counters.
struct TipWorld : HintWorld {
  int arrests = 0, drops = 0, adsWatched = 0, pausingDisabled = 0;
  std::vector<bool> camera, scripts;
  std::vector<std::string> states;
  bool cursor = false;
  int revives = 0;
  float lastRevive = 0;
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  hv::GameObject* player = nullptr;
  ThirdPersonCam* controller = nullptr;

  struct Orbit : PlayerOrbitCamera {
    TipWorld& t;
    explicit Orbit(TipWorld& w) : t(w) {}
    void setEnabled(bool e) override { t.camera.push_back(e); }
    // Answers with the last recorded switch, or true while nothing is recorded, so the camera
    // counts as on again after the constructor empties the list.
    bool enabled() const override { return t.camera.empty() || t.camera.back(); }
    float xAxisValue() const override { return 0; }
    float yAxisValue() const override { return 0.5f; }
    void setAxisValues(float, float) override {}
    void setAxisMaxSpeeds(float, float) override {}
    void setLookAt(hv::Transform*) override {}
  };
  struct States : PlayerAnimator {
    TipWorld& t;
    explicit States(TipWorld& w) : t(w) {}
    hv::GameObject* model() const override { return nullptr; }
    void setBool(std::string_view, bool) override {}
    bool getBool(std::string_view) const override { return false; }
    void setTrigger(std::string_view) override {}
    void setLayerWeight(int, float) override {}
    float layerWeight(int) const override { return 0; }
    void crossFadeInFixedTime(std::string_view, float) override {}
    void play(std::string_view state) override { t.states.emplace_back(state); }
  };
  struct Arrests : Achievements {
    TipWorld& t;
    explicit Arrests(TipWorld& w) : t(w) {}
    void onGettingArrested() override { t.arrests++; }
  };
  struct Pulling : PlayerActions {
    TipWorld& t;
    explicit Pulling(TipWorld& w) : t(w) {}
    void dropPulledBody() override { t.drops++; }
  };
  struct Menu : PauseMenuPort {
    TipWorld& t;
    explicit Menu(TipWorld& w) : t(w) {}
    void disableScripts(bool on) override { t.scripts.push_back(on); }
    void disablePausing() override { t.pausingDisabled++; }
    void showCursor(bool on) override { t.cursor = on; }
  };
  struct RevivingAds : Ads {
    TipWorld& t;
    explicit RevivingAds(TipWorld& w) : t(w) {}
    void watchAnAdToReviveCharacter() override { t.adsWatched++; }
    int timesRewardedAdPlayedInSession() override { return t.revives; }
    float timeWhenRewardedAdWasSuccessfullyShown() override { return t.lastRevive; }
  };

  TipWorld() : HintWorld("tips") {
    GameServices& s = GameServices::of(engine);
    s.achievements = std::make_shared<Arrests>(*this);
    s.actions = std::make_shared<Pulling>(*this);
    s.pauseMenu = std::make_shared<Menu>(*this);
    s.ads = std::make_shared<RevivingAds>(*this);
    handler = make("InformationHandler")->addComponent<InfoHandlerScript>();
    hub = make("GameCore")->addComponent<GameScript>();
    hub->infoHandler = hv::refOf(handler);
    player = make("Player");
    controller = player->addComponent<ThirdPersonCam>();
    controller->cameraa = std::make_shared<Orbit>(*this);
    controller->anim = std::make_shared<States>(*this);
    step();
    // Forgets the camera switches made while the scene started, so the exact lists compared in the
    // tests hold just what the test itself caused.
    camera.clear();
  }
  // The hub's restart starts loading the day again.
  int restarts() const { return handler->IsLoading() ? 1 : 0; }
  bool shown() { return tip->gameObject().activeInHierarchy(); }
  bool pressTip() { return driver.click("Canvas/TipWindow/Panel/TipButton"); }
  hv::Button& adButton() { return *tip->watchAdButton.get(); }
  bool adButtonShown() { return adButton().gameObject().activeSelf(); }
  bool tryLaterShown() { return tip->tryLaterText->activeSelf(); }
  bool loadShown() { return tip->loadText->activeSelf(); }
  std::string caption() { return tip->tipButtonText->text(); }
};

TEST(TipScript, a_hide_tip_stops_time_until_its_button_resumes_play_and_ends_nothing) {
  TipWorld w;
  // Starts from running time, so both the stop at 0 and the return to 1 are visible changes.
  w.engine.setTimeScale(1);
  EXPECT_FALSE(w.shown());
  w.tip->OpenTipWindow("Students notice when you act strangely.", Task::HideTip);
  EXPECT_TRUE(w.shown());
  EXPECT_TRUE(w.tip->isOnScreen);
  EXPECT_FALSE(w.tip->isGameOver);
  EXPECT_EQ(w.tip->shownText(), "Students notice when you act strangely.");
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.0f);
  EXPECT_EQ(w.arrests, 0);
  // Opening the window also makes the player let go of a body being pulled, even for an ordinary
  // hint.
  EXPECT_EQ(w.drops, 1);
  EXPECT_FALSE(w.adButtonShown());
  EXPECT_EQ(w.camera, (std::vector<bool>{false}));

  // The window covers the HUD: a button under it cannot be reached while it shows.
  auto* hud = w.control<hv::Button>("PhoneButton", w.mainCanvas, {80, 80}, {0, 200});
  int phone = 0;
  hud->onClick.addListener([&] { phone++; });
  EXPECT_FALSE(w.driver.reaches("Canvas/PhoneButton"));
  // Time stays stopped for as long as the window shows.
  w.step(120);
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.0f);
  EXPECT_TRUE(w.pressTip());
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 1.0f);
  EXPECT_FALSE(w.shown());
  EXPECT_FALSE(w.tip->isOnScreen);
  EXPECT_FALSE(w.tip->isGameOver);
  // HideTip is also the resting value after a game-over button, as the next test shows, so this
  // line alone does not prove which task ran.
  EXPECT_EQ(w.tip->buttonTask, Task::HideTip);
  EXPECT_EQ(w.camera, (std::vector<bool>{false, true}));
  EXPECT_EQ(w.scripts, (std::vector<bool>{true}));
  EXPECT_EQ(w.restarts(), 0);
  // The same button that was out of reach under the window takes the click now, so closing has
  // given input back to the HUD.
  EXPECT_TRUE(w.driver.click("Canvas/PhoneButton"));
  EXPECT_EQ(phone, 1);
}

// The expected outcome for one game-over task: whether its button starts a restart, and whether
// the window offers a revive.
struct TaskCase {
  Task task;
  int restarts;
  bool reviveButton;
};

TEST(TipScript, each_game_over_task_counts_one_arrest_and_its_button_restarts) {
  const std::vector<TaskCase> cases = {
      {Task::RestartGame, 1, true},
      {Task::RestartGameNoAd, 1, false},
  };
  for (const TaskCase& c : cases) {
    // Each task needs its own world: the arrest count and the loading flag must start at zero, and
    // a window already holding a game over would drop the second tip.
    TipWorld w;
    w.tip->OpenTipWindow("You were arrested.", c.task);
    EXPECT_TRUE(w.tip->isGameOver) << static_cast<int>(c.task);
    EXPECT_EQ(w.arrests, 1) << static_cast<int>(c.task);
    EXPECT_EQ(w.adButtonShown(), c.reviveButton) << static_cast<int>(c.task);
    EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.0f);
    w.step(30);
    EXPECT_TRUE(w.pressTip()) << static_cast<int>(c.task);
    EXPECT_EQ(w.restarts(), c.restarts) << static_cast<int>(c.task);
    EXPECT_FALSE(w.shown());
    // Only the next scene puts time back; the failed day stays frozen.
    EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.0f);
    // The press puts the task back to HideTip although time stays frozen, so the task cannot be
    // used afterwards to tell that a game over took place.
    EXPECT_EQ(w.tip->buttonTask, Task::HideTip);
  }
}

TEST(TipScript, the_ending_button_returns_to_the_menu_through_the_cross_scene_handler) {
  // Uses a plain UI world instead of TipWorld because this test follows a real scene load through
  // to its end, not just the flag that one has begun.
  hvtest::UiWorld w("tips-ending");
  ASSERT_TRUE(w.engine.loadScene("MainMenuAlt"));
  w.step();
  hv::GameObject* canvas = w.engine.find("Canvas");
  ASSERT_NE(canvas, nullptr);
  auto* tip = w.engine.resources().instantiate("UI/TipWindow", &canvas->transform())->getComponent<TipScript>();
  struct Arrests : Achievements {
    int count = 0;
    void onGettingArrested() override { count++; }
  };
  auto recorded = hvtest::record<Arrests>(GameServices::of(w.engine).achievements);
  int& arrests = recorded->count;
  tip->OpenTipWindow("The end.", Task::Ending);
  EXPECT_TRUE(tip->isGameOver);
  EXPECT_EQ(arrests, 1);
  // An ending counts as an arrest in the achievements, yet it offers no revive.
  EXPECT_FALSE(tip->watchAdButton->gameObject().activeSelf());
  EXPECT_EQ(tip->tipButtonText->text(), w.engine.localization().get("AlertWindow", "TipMainMenu"));
  // The test starts in the same menu scene it should end in, so the scene's name alone would prove
  // nothing. A higher load count shows that the scene was really loaded again.
  std::uint64_t loads = w.engine.sceneLoadCount();
  EXPECT_TRUE(w.driver.click("Canvas/TipWindow/Panel/TipButton"));
  // Gives the load up to 60 steps and stops as soon as the count moves, so a load that never comes
  // fails the check below instead of hanging the test.
  for (int i = 0; i < 60 && w.engine.sceneLoadCount() == loads; ++i) w.step();
  w.step(2);
  EXPECT_GT(w.engine.sceneLoadCount(), loads);
  EXPECT_EQ(w.engine.activeScene().name(), "MainMenuAlt");
  // Time was stopped by the tip, and the button does not restore it in the restart case, so a
  // value of 1 here belongs to the freshly loaded scene.
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 1.0f);
}

TEST(TipScript, a_game_over_over_an_ordinary_tip_takes_its_place) {
  TipWorld w;
  w.tip->OpenTipWindow("A tip.", Task::HideTip);
  EXPECT_EQ(w.caption(), w.hintText("TipContinue"));
  w.tip->OpenTipWindow("Arrested.", Task::RestartGame);
  EXPECT_EQ(w.tip->shownText(), "Arrested.");
  EXPECT_EQ(w.caption(), w.hintText("TipRestart"));
  EXPECT_EQ(w.tip->buttonTask, Task::RestartGame);
  // One arrest, not two: the hint that was open first counts none, and the game over that replaced
  // it counts its own.
  EXPECT_EQ(w.arrests, 1);
  EXPECT_TRUE(w.pressTip());
  EXPECT_EQ(w.restarts(), 1);
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.0f);
}

TEST(TipScript, a_tip_arriving_over_a_game_over_is_dropped_so_restart_stays_restart_and_one_arrest_counts) {
  TipWorld w;
  w.tip->OpenTipWindow("Arrested by a teacher.", Task::RestartGame);
  ASSERT_EQ(w.arrests, 1);
  // The conversation's suspicion tip and a second arrest land in the same moment.
  w.tip->OpenTipWindow("Students notice when you act strangely.", Task::HideTip);
  w.tip->OpenTipWindow("You were arrested.", Task::RestartGame);
  w.tip->OpenTipWindow("Caught trespassing.", Task::RestartGameNoAd);
  EXPECT_EQ(w.tip->shownText(), "Arrested by a teacher.");
  EXPECT_EQ(w.tip->buttonTask, Task::RestartGame);
  EXPECT_EQ(w.caption(), w.hintText("TipRestart"));
  EXPECT_EQ(w.arrests, 1);
  // Shows that the last call was dropped whole: RestartGameNoAd would have hidden the revive
  // button had any of it gone through.
  EXPECT_TRUE(w.adButtonShown());

  EXPECT_TRUE(w.pressTip());
  EXPECT_EQ(w.restarts(), 1);
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 0.0f) << "the game over was turned into a resume";
  // Unlike the button's task, this flag outlives the press and stays set while the day is loading
  // again.
  EXPECT_TRUE(w.tip->isGameOver);
}

TEST(TipScript, no_tip_opens_over_the_game_over_screen) {
  TipWorld w;
  w.engine.setTimeScale(1);
  // Puts the game-over screen up first. The tip after it must then have no effect at all: no
  // window, no arrest counted and time left running at 1.
  w.gameOver->Init();
  w.tip->OpenTipWindow("You were arrested.", Task::RestartGame);
  EXPECT_FALSE(w.shown());
  EXPECT_EQ(w.arrests, 0);
  EXPECT_FLOAT_EQ(w.engine.timeScale(), 1.0f);
}

TEST(TipScript, a_revive_lifts_the_game_over_and_a_later_hint_tip_works_again) {
  TipWorld w;
  w.tip->OpenTipWindow("Arrested.", Task::RestartGame);
  w.adButton().setInteractable(true);  // the validator found an ad ready
  EXPECT_TRUE(w.driver.click("Canvas/TipWindow/Panel/WatchAdButton"));
  EXPECT_EQ(w.adsWatched, 1);
  w.tip->CloseAfterRevive();
  EXPECT_FALSE(w.tip->isGameOver);
  EXPECT_FALSE(w.tip->isOnScreen);
  EXPECT_FALSE(w.shown());
  EXPECT_EQ(w.restarts(), 0);

  w.tip->OpenTipWindow("A tip.", Task::HideTip);
  EXPECT_TRUE(w.shown());
  EXPECT_EQ(w.tip->buttonTask, Task::HideTip);
}

// One row for the revive rule: revives so far, when the last one was, the present time, and
// whether another may be offered. Times are in seconds.
struct OfferCase {
  int revives;
  float lastRevive;
  float now;
  bool offered;
};

TEST(TipScript, the_revive_offer_allows_two_per_run_each_more_than_360_seconds_after_the_last) {
  const std::vector<OfferCase> cases = {
      {0, 0, 0, true},         // first game over of the run, however early
      {0, 0, 500, true},
      {1, 100, 460, false},    // exactly 360 s later is still too soon
      {1, 100, 460.5f, true},
      {1, 100, 200, false},
      {2, 0, 5000, false},     // two revives: never again in this run
      {3, 0, 5000, false},
  };
  for (const OfferCase& c : cases) {
    // The decision depends on three numbers alone, so no world is needed. With one revive at 100,
    // a game over at 460 is 360 later and refused, while 460.5 passes. With two revives the count
    // decides, and even 5000 seconds do not help.
    auto offer = TipScript::DecideReviveOffer(c.revives, c.lastRevive, c.now);
    EXPECT_EQ(offer.showLoadText, c.offered) << c.revives << " " << c.now;
    // The two texts exclude each other: the player sees either the loading text or the try-later
    // text, never both or neither.
    EXPECT_EQ(offer.showTryLaterText, !c.offered) << c.revives << " " << c.now;
    EXPECT_EQ(offer.mayBeClickable, c.offered) << c.revives << " " << c.now;
  }
}

TEST(TipScript, a_second_game_over_soon_after_a_revive_shows_try_later_on_a_button_that_cannot_be_pressed) {
  TipWorld w;
  w.tip->OpenTipWindow("Arrested.", Task::RestartGame);
  EXPECT_TRUE(w.loadShown());
  EXPECT_FALSE(w.tryLaterShown());
  EXPECT_TRUE(w.adButtonShown());
  // Leaves the button clickable from the first game over, so that finding it unclickable later
  // proves the second opening took that away.
  w.adButton().setInteractable(true);
  w.revives = 1;
  // Dates the one revive to this moment, so the second game over falls far inside the 360 seconds
  // that must pass.
  w.lastRevive = static_cast<float>(w.engine.time().time);
  w.tip->CloseAfterRevive();
  w.engine.setTimeScale(1);
  w.step(60);

  w.tip->OpenTipWindow("Arrested again.", Task::RestartGame);
  EXPECT_TRUE(w.tryLaterShown());
  EXPECT_FALSE(w.loadShown());
  EXPECT_TRUE(w.adButtonShown());
  EXPECT_FALSE(w.adButton().interactable());
  // The click's own result is left unchecked; what matters is that no ad request comes of it.
  w.driver.click("Canvas/TipWindow/Panel/WatchAdButton");
  EXPECT_EQ(w.adsWatched, 0);
  // The revive ended the first game over, so the second is a new one and counts its own arrest.
  EXPECT_EQ(w.arrests, 2);
}

TEST(TipScript, hints_stand_still_while_a_tip_holds_time) {
  TipWorld w;
  w.engine.setTimeScale(1);
  w.hints->ShowWindow(AlertWindow::HintText::PoliceCalled);
  w.tip->OpenTipWindow("A tip.", Task::HideTip);
  // Five seconds would be more than enough to close the hint if its timer ran, as the 3.1 seconds
  // after the resume show. With time at 0 the timer keeps its full value.
  w.seconds(5);
  EXPECT_FLOAT_EQ(w.window(0).timer, AlertWindow::kShowSeconds);
  w.pressTip();
  w.seconds(3.1);
  EXPECT_FALSE(w.window(0).enabled());
}

TEST(GameoverScreenScript, init_takes_the_screen_and_the_clip_events_reach_the_player_model) {
  TipWorld w;
  hv::GameObject* model = w.player;
  // A child of the player model, because the layer change must reach the parts under the model and
  // not just its root.
  hv::GameObject* mesh = w.make("Body", &model->transform());
  w.gameOver->playerModel = model->ref();

  EXPECT_FALSE(w.gameOver->IsShown());
  w.gameOver->Init();
  EXPECT_TRUE(w.gameOver->IsShown());
  EXPECT_FALSE(w.mainCanvas->enabled());
  // Its own canvas keeps it drawn with the main canvas off.
  w.step();
  bool screenDrawn = false;
  // Looks for the background among the graphics actually listed for drawing, since an object can
  // be active and still not be drawn once its canvas is off.
  for (auto& d : w.ui().graphicsInOrder()) screenDrawn |= d.graphic->gameObject().name() == "GameOverBackground";
  EXPECT_TRUE(screenDrawn);
  EXPECT_EQ(w.camera, (std::vector<bool>{false}));
  EXPECT_EQ(w.pausingDisabled, 1);
  EXPECT_TRUE(w.controller->halted);
  EXPECT_EQ(w.states, (std::vector<std::string>{"GameOver"}));
  EXPECT_EQ(w.gameOver->gameOverBackground->playingClip(), GameoverScreenScript::kBackgroundClip);
  // Init alone must not move the model to the game-over layer; that waits for an event in the
  // text's clip, so the player does not appear before the fade has ended.
  EXPECT_NE(mesh->layer(), GameoverScreenScript::kGameOverLayer);
  // The fade's end shows the text, whose clip brings the player into the game-over camera and
  // then the cursor.
  w.seconds(1.6);
  EXPECT_EQ(w.gameOver->gameOverScreen->playingClip(), GameoverScreenScript::kShowClip);
  EXPECT_EQ(mesh->layer(), GameoverScreenScript::kGameOverLayer);
  EXPECT_FALSE(w.cursor);
  // About 2.7 seconds after Init in all. The cursor was still hidden at 1.6, so its event lies
  // between the two checks.
  w.seconds(1.1);
  EXPECT_TRUE(w.cursor);
  EXPECT_TRUE(w.gameOver->IsShown());
  EXPECT_EQ(mesh->layer(), GameoverScreenScript::kGameOverLayer);
}

}  // namespace
