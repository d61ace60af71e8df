// How a school day ends badly: the arrest and telling tips, the game-over screen, the police
// call, and the restart of the day from the tip's button.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "ui/HintWorld.h"

namespace {

using Task = TipScript::ButtonTask;
using Motive = Interactable::RunToTeacherMotive;

// The school's windows with the hub, the cross-scene handler, the player's controller and hands,
// and the ports the endings reach watched.
struct EndingWorld : hvtest::HintWorld {
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  ThirdPersonCam* controller = nullptr;
  InteractionScript* hands = nullptr;
  std::shared_ptr<hvtest::RecordingHints> hintsShown;
  std::shared_ptr<hvtest::RecordingPolice> police;
  int arrests = 0, rewardedAdsLoaded = 0, interstitials = 0, pausingDisabled = 0, arrowHidden = 0;

  // Keeps a reference to the world it counts for, as the two ports below do, so an EndingWorld
  // must stay at one address: a copy would leave the ports counting into the original.
  struct Arrests : Achievements {
    EndingWorld& t;
    explicit Arrests(EndingWorld& w) : t(w) {}
    void onGettingArrested() override { t.arrests++; }
  };
  struct CountingAds : Ads {
    EndingWorld& t;
    explicit CountingAds(EndingWorld& w) : t(w) {}
    void loadRewardedAd() override { t.rewardedAdsLoaded++; }
    void playAnAd() override { t.interstitials++; }
  };
  struct Menu : PauseMenuPort {
    EndingWorld& t;
    explicit Menu(EndingWorld& w) : t(w) {}
    void disablePausing() override { t.pausingDisabled++; }
  };

  // The ports go into the services before the hub and the handler are created, so anything those
  // look up when they start is already the watched version. The references between the objects are
  // then set by hand, and the closing step lets the new components start.
  EndingWorld() : HintWorld("endings") {
    GameServices& s = GameServices::of(engine);
    s.achievements = std::make_shared<Arrests>(*this);
    s.ads = std::make_shared<CountingAds>(*this);
    s.pauseMenu = std::make_shared<Menu>(*this);
    auto hud = std::make_shared<hvtest::WatchedHud>();
    hud->onHideHelpArrow = [this] { arrowHidden++; };
    s.hud = hud;
    hintsShown = hvtest::record<hvtest::RecordingHints>(s.hints);
    police = hvtest::record<hvtest::RecordingPolice>(s.police);
    handler = make("InformationHandler")->addComponent<InfoHandlerScript>();
    hub = make("GameCore")->addComponent<GameScript>();
    hub->infoHandler = hv::refOf(handler);
    hub->tipScript = hv::refOf(tip);
    hub->gameoverScreenScript = hv::refOf(gameOver);
    hv::GameObject* player = make("Player");
    controller = player->addComponent<ThirdPersonCam>();
    hands = player->addComponent<InteractionScript>();
    hub->playerscript = hv::refOf(controller);
    hub->interactionScript = hv::refOf(hands);
    gameOver->playerModel = player->ref();
    step();
  }

  // Both are needed: the tip's object has to be active up through its parents and the tip itself
  // has to say it is on screen.
  bool tipShown() { return tip->gameObject().activeInHierarchy() && tip->isOnScreen; }
  bool reviveOffered() { return tip->watchAdButton->gameObject().activeSelf(); }
  std::string text(const std::string& key, const std::vector<std::string>& args = {}) {
    return args.empty() ? engine.localization().get("GameStrings", key) : engine.localization().format("GameStrings", key, args);
  }
};

// Names the hub calls the tests loop over; end() makes the call. GameOver is not among them,
// because it starts the screen instead of a tip.
enum class Caller { TeacherArrest, StudentArrest, TrespassCaught, ToldCrime, ToldTrespass };

void end(GameScript& hub, Caller c) {
  switch (c) {
    case Caller::TeacherArrest: hub.OnArrest(true); break;
    case Caller::StudentArrest: hub.OnArrest(false); break;
    case Caller::TrespassCaught: hub.OnTrespassApprehending(); break;
    case Caller::ToldCrime: hub.OnBeingToldTeacher("Wenna Ostrav", Motive::InformPlayerCommittedCrime); break;
    case Caller::ToldTrespass: hub.OnBeingToldTeacher("Wenna Ostrav", Motive::InformPlayerTrespass); break;
  }
}

// Each row gets a fresh world, because one ending blocks the ones after it. Only the two told
// endings load a rewarded ad, and only being caught trespassing offers no revive and restarts
// without an ad. Where the player has left school, the call must neither count an arrest nor stop
// the clock.
TEST(DayEndings, each_caller_shows_its_text_and_task_in_school_and_nothing_once_the_player_has_left) {
  struct Case {
    Caller caller;
    bool leftSchool;
    std::string key;  // empty: nothing shows
    Task task;
    bool revive;
    int rewardedAds;
  };
  // In rows with an empty key the loop stops after the ad count, the hidden tip, the arrest count
  // and the time scale, so their task and revive values are not compared.
  const std::vector<Case> cases = {
      {Caller::TeacherArrest, false, "Arrested", Task::RestartGame, true, 0},
      {Caller::StudentArrest, false, "WereArrested", Task::RestartGame, true, 0},
      {Caller::TrespassCaught, false, "OnTrespassingTold2", Task::RestartGameNoAd, false, 0},
      {Caller::ToldCrime, false, "OnTold", Task::RestartGame, true, 1},
      {Caller::ToldTrespass, false, "OnTrespassingTold", Task::RestartGame, true, 1},
      {Caller::TeacherArrest, true, "", Task::HideTip, false, 0},
      {Caller::StudentArrest, true, "", Task::HideTip, false, 0},
      {Caller::TrespassCaught, true, "", Task::HideTip, false, 0},
      {Caller::ToldCrime, true, "", Task::HideTip, false, 0},
      {Caller::ToldTrespass, true, "", Task::HideTip, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "caller " << static_cast<int>(c.caller) << " left school " << c.leftSchool);
    EndingWorld w;
    w.hub->SetLeftSchool(c.leftSchool);
    end(*w.hub, c.caller);
    w.step();
    EXPECT_EQ(w.rewardedAdsLoaded, c.rewardedAds);
    if (c.key.empty()) {
      EXPECT_FALSE(w.tipShown());
      EXPECT_EQ(w.arrests, 0);
      EXPECT_EQ(w.engine.timeScale(), 1.0f);
      continue;
    }
    ASSERT_TRUE(w.tipShown());
    const bool named = c.caller == Caller::ToldCrime || c.caller == Caller::ToldTrespass;
    const std::string expected = named ? w.text(c.key, {"Wenna Ostrav"}) : w.text(c.key);
    EXPECT_EQ(w.tip->shownText(), expected);
    // The lookup gives back the key when the table lacks it, so without this check a missing entry
    // would match itself above.
    EXPECT_NE(expected, c.key) << "the string table has no entry " << c.key;
    // The expected text comes from the same formatting as the tip, so a table entry without a
    // place for the name would pass the comparison above; this catches it.
    if (named) EXPECT_NE(expected.find("Wenna Ostrav"), std::string::npos) << expected;
    EXPECT_EQ(w.tip->buttonTask, c.task);
    EXPECT_EQ(w.reviveOffered(), c.revive);
    EXPECT_EQ(w.arrests, 1);
    EXPECT_EQ(w.engine.timeScale(), 0.0f);
  }
}

// The student arrest comes first in each round, then one of the callers and finally a GameOver try
// to replace it. When the later caller is the student arrest too, the text could not differ, so
// the arrest count is what shows that the call was refused.
TEST(DayEndings, a_later_ending_while_a_restart_tip_shows_or_after_its_button_leaves_the_first_text_and_one_arrest) {
  for (Caller later : {Caller::TeacherArrest, Caller::StudentArrest, Caller::TrespassCaught, Caller::ToldCrime, Caller::ToldTrespass}) {
    SCOPED_TRACE(static_cast<int>(later));
    EndingWorld w;
    w.hub->OnArrest(false);
    w.step();
    const std::string first = w.tip->shownText();
    end(*w.hub, later);
    w.hub->GameOver(GameScript::GameOverType::Arrested);
    w.step();
    EXPECT_EQ(w.tip->shownText(), first);
    EXPECT_EQ(w.tip->buttonTask, Task::RestartGame);
    EXPECT_EQ(w.arrests, 1);
    // A told ending would load one ad on its own, so 0 shows that it is turned away before that
    // point.
    EXPECT_EQ(w.rewardedAdsLoaded, 0);
    EXPECT_FALSE(w.gameOver->IsShown());
    EXPECT_FALSE(w.controller->halted);
  }
  // The button starts the reload; the old school runs on until it is replaced, and an NPC that
  // arrives at its teacher meanwhile brings back no tip. The calls come in the frame of the
  // press, while the old school still stands: a step later it may already be gone.
  EndingWorld w;
  w.hub->OnArrest(true);
  w.step();
  // Closing the tip this way sets off the restart, yet the block on endings outlasts the tip.
  w.tip->CloseWindow();
  ASSERT_FALSE(w.tipShown());
  w.hub->OnBeingToldTeacher("Wenna Ostrav", Motive::InformPlayerCommittedCrime);
  w.hub->OnArrest(false);
  EXPECT_FALSE(w.tipShown());
  EXPECT_EQ(w.arrests, 1);
}

// CloseAfterRevive, unlike CloseWindow, clears the block. The second arrest uses the other kind,
// so a text left over from the first would be noticed, and the count rises from 1 to 2.
TEST(DayEndings, a_revive_lifts_the_ending_so_a_later_arrest_shows_its_tip_again) {
  EndingWorld w;
  w.hub->OnArrest(true);
  w.step();
  w.tip->CloseAfterRevive();
  w.step();
  w.hub->OnArrest(false);
  w.step();
  ASSERT_TRUE(w.tipShown());
  EXPECT_EQ(w.tip->shownText(), w.text("WereArrested"));
  EXPECT_EQ(w.arrests, 2);
}

TEST(DayEndings, the_game_over_freezes_the_player_and_starts_the_screen_once_and_no_tip_follows) {
  for (auto type : {GameScript::GameOverType::Arrested, GameScript::GameOverType::Exposed}) {
    SCOPED_TRACE(static_cast<int>(type));
    EndingWorld w;
    w.hub->GameOver(type);
    w.step();
    EXPECT_TRUE(w.gameOver->IsShown());
    EXPECT_TRUE(w.controller->halted);
    EXPECT_FALSE(w.hands->enabled());
    EXPECT_EQ(w.arrowHidden, 1);
    // How often one game over disables pausing is left open, at least once; the number is kept so
    // that the later calls can be shown to add nothing.
    const int pausing = w.pausingDisabled;
    EXPECT_GE(pausing, 1);
    // Later endings: no second start of the screen, no tip over it, no arrest counted.
    w.hub->GameOver(type);
    for (Caller c : {Caller::TeacherArrest, Caller::StudentArrest, Caller::TrespassCaught, Caller::ToldCrime, Caller::ToldTrespass})
      end(*w.hub, c);
    w.step();
    EXPECT_EQ(w.pausingDisabled, pausing);
    EXPECT_EQ(w.arrowHidden, 1);
    EXPECT_FALSE(w.tipShown());
    EXPECT_EQ(w.arrests, 0);
    EXPECT_EQ(w.rewardedAdsLoaded, 0);
  }
}

TEST(DayEndings, the_game_over_screen_offers_the_menu_once_its_text_is_in) {
  EndingWorld w;
  w.hub->GameOver(GameScript::GameOverType::Arrested);
  w.step();
  hv::GameObject* button = w.gameOver->menuButton.get();
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->activeInHierarchy());
  // The button is hidden after one step and must be up within 3 seconds, without any further call
  // to the hub.
  w.seconds(3.0);
  ASSERT_TRUE(button->activeInHierarchy());
  EXPECT_TRUE(w.driver.click("Canvas/GameOverScreen/GameOverScreen/GameOverMenuButton"));
  EXPECT_EQ(w.interstitials, 1);
  EXPECT_TRUE(w.handler->IsLoading());
}

TEST(DayEndings, a_game_over_of_an_unknown_kind_or_after_leaving_school_changes_nothing) {
  for (bool unknownKind : {true, false}) {
    EndingWorld w;
    if (unknownKind) {
      w.hub->GameOver(static_cast<GameScript::GameOverType>(2));
    } else {
      w.hub->SetLeftSchool(true);
      w.hub->GameOver(GameScript::GameOverType::Arrested);
    }
    w.step();
    EXPECT_FALSE(w.gameOver->IsShown());
    EXPECT_FALSE(w.controller->halted);
    EXPECT_TRUE(w.hands->enabled());
    EXPECT_EQ(w.pausingDisabled, 0);
  }
}

TEST(DayEndings, calling_the_police_twice_starts_one_countdown_of_180_seconds_with_one_hint) {
  EndingWorld w;
  w.hub->CallPolice();
  w.hub->CallPolice();
  EXPECT_TRUE(w.hub->IsPoliceCalled());
  // The whole vector is compared, so a second timer would fail even if it had the same length.
  EXPECT_EQ(w.police->timers, std::vector<int>{180});
  EXPECT_EQ(w.hintsShown->count(HintText::PoliceCalled), 1);
  EXPECT_EQ(w.hintsShown->shown.size(), 1u);
}

// Setting and resetting the timer does not count as calling the police: after both, the hub must
// still accept a call, which adds 180 behind the 30 already recorded.
TEST(DayEndings, the_police_timer_controls_leave_the_call_free_and_the_investigation_freezes_every_npc_first) {
  EndingWorld w;
  w.hub->SetPoliceTimer(30);
  w.hub->ResetPoliceTimer();
  EXPECT_FALSE(w.hub->IsPoliceCalled());
  w.hub->CallPolice();
  EXPECT_EQ(w.police->timers, (std::vector<int>{30, 180}));
  EXPECT_EQ(w.police->stops, 1);

  hv::GameObject* g = w.make("Student");
  auto* npc = g->addComponent<Interactable>();
  w.hub->listofnpcs.push_back(hv::refOf(npc));
  w.hub->listofnpcs.push_back({});  // one already gone
  w.step();
  w.hub->StartPoliceInvestigation();
  EXPECT_TRUE(npc->isDisabled);
  EXPECT_EQ(w.police->investigations, 1);
}

TEST(DayEndings, the_menu_plays_an_ad_first_and_the_crash_road_goes_without_one) {
  {
    EndingWorld w;
    w.hub->SendToMenu();
    EXPECT_EQ(w.interstitials, 1);
    EXPECT_TRUE(w.handler->IsLoading());
  }
  {
    EndingWorld w;
    w.hub->SendToMenuCrash();
    EXPECT_EQ(w.interstitials, 0);
    EXPECT_TRUE(w.handler->IsLoading());
  }
}

void buildTestGloves(hv::Engine& e, hv::GameObject& root) { e.createObject("GloveMesh", &root.transform()); }
// The bool exists only to run the lambda during static initialisation, so the template is
// registered before a test asks for it by path.
const bool glovesRegistered = [] {
  hv::TemplateRegistry::add("TestProps/GlovesOnGround", buildTestGloves);
  return true;
}();

TEST(DayEndings, taken_off_gloves_lie_on_the_ground_under_the_player_and_none_without_a_template) {
  EndingWorld w;
  w.controller->transform().setPosition({2, 1.0f, -3});
  w.hub->InstantiateGlovesOnPlayersPlace();
  // glovesPrefab has not been set yet, so the first call must leave nothing behind, and the count
  // of 1 below belongs to the second.
  for (const auto& root : w.engine.activeScene().roots()) EXPECT_EQ(root->transform().find("GloveMesh"), nullptr);
  w.hub->glovesPrefab = "TestProps/GlovesOnGround";
  w.hub->InstantiateGlovesOnPlayersPlace();
  std::vector<hv::GameObject*> found;
  for (const auto& root : w.engine.activeScene().roots())
    if (root->transform().find("GloveMesh")) found.push_back(root.get());
  ASSERT_EQ(found.size(), 1u);
  hv::Vec3 at = found[0]->transform().position();
  EXPECT_NEAR(at.x, 2, 1e-5);
  // The gloves take x and z from the player but not the height: a player at y = 1 leaves them at
  // 0.1.
  EXPECT_NEAR(at.y, 0.1f, 1e-5);
  EXPECT_NEAR(at.z, -3, 1e-5);
}

// The real school: the restart keeps the prisoner the day began with and lets today's go, and
// the tip's button replays the same day from 8:00.
TEST(DayEndings, the_tips_button_replays_the_day_from_eight_keeping_an_earlier_prisoner_and_dropping_todays) {
  hvtest::TestWorld w("restart");
  GameScript* hub = hvtest::startFirstSchoolDay(w);
  ASSERT_NE(hub, nullptr);
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(w.engine);
  ASSERT_NE(handler, nullptr);
  const int day = handler->dayCount;
  // Steps up to 900 frames, 15 seconds at 60 a second, until a different hub has been entered and
  // has its NPCs. The old pointer is only compared, as that hub goes away with its scene. A null
  // result means the day never came, so the callers assert.
  auto nextDay = [&](GameScript* old) -> GameScript* {
    for (int i = 0; i < 900; ++i) {
      w.step();
      auto* h = GameScript::Singleton(w.engine);
      if (h && h != old && h->sceneEntries > 0 && !h->listofnpcs.empty()) return h;
    }
    return nullptr;
  };
  // The next school day begins with a prisoner taken on an earlier day.
  handler->kidnappedCharacter = "Pell Sturrock";
  // Starting the day with the name already recorded makes it part of what a restart goes back to;
  // the name written during the day below does not become so.
  ASSERT_TRUE(handler->StartNewGame(handler->currentCharactersName));
  hub = nextDay(hub);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(handler->kidnappedCharacter, "Pell Sturrock");

  w.step(120);
  handler->kidnappedCharacter = "Idrina Havercroft";  // taken today
  handler->noticedBySenpai = true;
  hub->OnArrest(true);
  w.step();
  TipScript* tip = hub->tipScript.live();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(tip->isOnScreen);
  EXPECT_EQ(tip->shownText(), w.engine.localization().get("GameStrings", "Arrested"));
  tip->tipButton->onClick.invoke();
  hub = nextDay(hub);
  ASSERT_NE(hub, nullptr) << "the school never came back";
  EXPECT_EQ(w.engine.activeScene().name(), "Game 1");
  EXPECT_EQ(handler->kidnappedCharacter, "Pell Sturrock");
  EXPECT_FALSE(handler->noticedBySenpai);
  EXPECT_EQ(handler->dayCount, day);
  EXPECT_EQ(day, 1);
  InGameTime* clock = hub->gameTimeScript.live();
  ASSERT_NE(clock, nullptr);
  EXPECT_EQ(clock->worldTime, 800);
  // The tip had set the time scale to 0; a replay left at 0 would stand still.
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  EXPECT_FALSE(hub->tipScript.live() && hub->tipScript->isOnScreen);
}

}  // namespace
