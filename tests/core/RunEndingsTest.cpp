/*
 * Checks how a run ends: GameScript::GetEnding and the two curse quote lookups, run against a
 * loaded home scene. The fixture wires a persistent handler and a day banner into the hub and puts
 * recorders in place of the achievement and pause menu services. Tests write run state straight
 * into the handler, call the hub, then compare the returned ending, the banner's texts and
 * buttons, and what the recorders saw. GetEnding also changes the handler, so state has to be
 * written again before each independent check. Expected wording is fetched from the localization
 * table by key, so rewording an ending does not break a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/NPCScript.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/data/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "support/RecordingServices.h"
#include "support/TestWorld.h"

namespace {

// Keeps the ids in grant order with repeats, so comparing the whole vector also catches an
// achievement granted twice or one too many.
struct Granted : Achievements {
  std::vector<int> ids;
  void addAchievement(int id) override { ids.push_back(id); }
};

// Counts calls instead of keeping a flag, so a test can demand exactly one freeze for an ending
// and none when the run goes on.
struct FrozenMenu : PauseMenuPort {
  int freezes = 0;
  void disablePausing() override { freezes++; }
};

// The home with the run's handler and a day banner like the scenes build it: the "Start" state
// on the banner's object, which is off until a banner shows.
struct HomeWorld : ::testing::Test {
  // Declared first and therefore destroyed last, after the recorders; the raw pointers below refer
  // to objects of its engine and are not owned by the fixture.
  hvtest::TestWorld w{"endings"};
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  hv::GameObject* banner = nullptr;
  std::shared_ptr<Granted> granted;
  std::shared_ptr<FrozenMenu> menu;
  // The scene has to load first, because it supplies both the hub singleton and the Canvas the
  // banner is hung under.
  void SetUp() override {
    ASSERT_TRUE(w.engine.loadScene("GirlRoom"));
    hub = GameScript::Singleton(w.engine);
    ASSERT_NE(hub, nullptr);
    handler = w.make("InformationHandler")->addComponent<InfoHandlerScript>();
    // Pressing an ending button changes the scene, and the handler must survive that change.
    w.engine.dontDestroyOnLoad(&handler->gameObject());
    hub->infoHandler = handler->self<InfoHandlerScript>();
    hub->playerName = "Sabeth Lunwick";
    banner = w.make("StartScreen", &w.engine.find("Canvas")->transform());
    // A four second clip with no curves is enough for a state called Start to exist and run out,
    // without moving anything.
    banner->addComponent<hv::ClipPlayer>()->loadClips(
        nlohmann::json{{"clips", {{{"name", "Start"}, {"length", 4.0}, {"curves", nlohmann::json::array()}}}}});
    banner->setActive(false);
    hub->startScreenAnimator = banner->ref();
    GameServices& s = GameServices::of(w.engine);
    granted = hvtest::record<Granted>(s.achievements);
    menu = hvtest::record<FrozenMenu>(s.pauseMenu);
  }
  // Builds the expected string through the hub's own table. Pass withName as false for an entry
  // that is looked up without the player's name, such as GenocideText.
  std::string ending(const std::string& key, bool withName = true) {
    return withName ? w.engine.localization().format(hub->locEndingsTable, key, {hub->playerName})
                    : w.engine.localization().get(hub->locEndingsTable, key);
  }
  // names(3, "Task") gives Task0, Task1 and Task2. The numbers keep the entries distinct, which
  // matters because the ending rules count distinct names.
  static std::vector<std::string> names(int n, const std::string& prefix = "Student") {
    std::vector<std::string> r;
    for (int i = 0; i < n; ++i) r.push_back(prefix + std::to_string(i));
    return r;
  }
  // Depth first, starting with t itself; the first match in child order wins and nullptr means
  // there is none.
  static hv::GameObject* named(hv::Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return &t.gameObject();
    for (int i = 0; i < t.childCount(); ++i)
      if (hv::GameObject* g = named(*t.child(i), name)) return g;
    return nullptr;
  }
  hv::GameObject* control(const char* name) { return named(banner->transform(), name); }
  // A missing object or CanvasGroup counts as not usable, so a false result covers both a hidden
  // button and an absent one. Alpha must be exactly 1, which means a fade has to be over before
  // this is asked.
  bool usable(const char* name) {
    hv::GameObject* g = control(name);
    auto* group = g ? g->getComponent<hv::CanvasGroup>() : nullptr;
    return group && group->alpha == 1 && group->interactable;
  }
};

// Each row is the run's state on entering the home; the first rule that holds decides.
TEST_F(HomeWorld, the_first_ending_rule_that_holds_decides_and_grants_its_achievement) {
  // spared and killed are streak lengths, caption and text are localization keys, and achievements
  // is the exact list of grants expected, empty for none.
  struct Case {
    const char* name;
    int attraction;
    bool broken;
    int spared, killed;
    std::vector<std::string> dead, tasks;
    int reputation;
    GameScript::GameMode mode;
    std::string rival;
    const char* caption;  // nullptr: no ending
    const char* text;
    bool withName;
    std::vector<int> achievements;
  };
  using M = GameScript::GameMode;
  // Both lists hold 30 entries, but the second has only 29 distinct names because Student3 comes
  // twice, so it must not reach the rule for 30 dead.
  std::vector<std::string> thirty = names(30), repeated = names(29);
  repeated.push_back("Student3");
  // Six distinct tasks against five entries with four distinct ones: Task0 to Task3, then Task0
  // again.
  std::vector<std::string> sixTasks = names(6, "Task"), fiveRepeated = names(4, "Task");
  fiveRepeated.push_back("Task0");
  // Rows that meet two conditions pin the order: a spared streak of 3 wins over 30 dead, and 30
  // dead win over a killing streak of 5. The spared rule wants exactly 3, since 4 gives nothing,
  // while the killing rule takes 5 and 6 alike.
  const Case cases[] = {
      {"senpai ending", 4, false, 0, 0, {}, {}, 0, M::Yandere, "", "GoodEnding", "GoodEndingText2", true, {4}},
      {"senpai ending broken falls through to the spared rival", 4, true, 3, 0, {}, {}, 0, M::Yandere, "Wenna Ostrav", "BadEnding",
       "BadEndingTextYandere", true, {12}},
      {"senpai ending broken and nothing else", 4, true, 0, 0, {}, {}, 0, M::Yandere, "", nullptr, nullptr, true, {}},
      {"first rival spared three days", 1, false, 3, 0, {}, {}, 0, M::Yandere, "Velisse Korunda", "BadEnding",
       "BadEndingTextYandereVelisse", true, {12}},
      {"spared three days in yangire", 1, false, 3, 0, {}, {}, 0, M::Yangire, "Bodric Tamsk", "BadEnding", "BadEndingTextYangire", true, {13}},
      {"a fourth spared day does not repeat it", 1, false, 4, 0, {}, {}, 0, M::Yandere, "", nullptr, nullptr, true, {}},
      {"spared streak 3 beats 30 dead", 1, false, 3, 0, thirty, {}, 0, M::Yandere, "", "BadEnding", "BadEndingTextYandere", true, {12}},
      {"30 dead beat a killing streak of 5", 1, false, 0, 5, thirty, {}, 0, M::Yandere, "", "Genocide", "GenocideText", false, {10}},
      {"a repeated dead name counts once", 1, false, 0, 0, repeated, {}, 0, M::Yandere, "", nullptr, nullptr, true, {}},
      {"killing streak of 5", 1, false, 0, 5, {}, {}, 0, M::Yandere, "", "NeutralEnding", "NeutralEndingOverkill", true, {7}},
      {"killing streak of 6", 1, false, 0, 6, {}, {}, 0, M::Yandere, "", "NeutralEnding", "NeutralEndingOverkill", true, {7}},
      {"six completed tasks", 1, false, 0, 0, {}, sixTasks, 0, M::Yandere, "", "GoodEnding", "GoodEndingText", true, {}},
      {"a repeated task counts once", 1, false, 0, 0, {}, fiveRepeated, 0, M::Yandere, "", nullptr, nullptr, true, {}},
      {"reputation -250", 1, false, 0, 0, {}, {}, -250, M::Yandere, "", "BadEnding", "BadEnding3Text", true, {9}},
      {"reputation below -250 in yangire", 1, false, 0, 0, {}, {}, -300, M::Yangire, "", "BadEnding", "BadEnding3.1Text", true, {9}},
      {"reputation -249", 1, false, 0, 0, {}, {}, -249, M::Yandere, "", nullptr, nullptr, true, {}},
      {"reputation exactly 70 and no ending", 1, false, 0, 0, {}, {}, 70, M::Yandere, "", nullptr, nullptr, true, {1}},
  };
  // All rows share one fixture and GetEnding alters the handler, so the fields the rows vary are
  // written anew each time, along with the recorders.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    handler->senpaiAttractionLevel = c.attraction;
    handler->senpaiEndingBroken = c.broken;
    handler->notKillingRivalStreak = c.spared;
    handler->KillingRivalStreak = c.killed;
    handler->deadstudentsList = c.dead;
    handler->completedTasks = c.tasks;
    handler->reputationData = std::make_shared<ReputationData>();
    handler->reputationData->currentReputation = c.reputation;
    handler->gameMode = c.mode;
    handler->currentRival = c.rival;
    granted->ids.clear();
    menu->freezes = 0;
    // A banner left on by the row before would fail the next row that expects no ending.
    banner->setActive(false);

    std::optional<Ending> e = hub->GetEnding();
    // Compared before the branch because a grant can come without an ending: reputation 70 grants
    // 1 and returns nothing.
    EXPECT_EQ(granted->ids, c.achievements);
    if (!c.caption) {
      EXPECT_FALSE(e.has_value());
      EXPECT_FALSE(banner->activeSelf());
      EXPECT_EQ(menu->freezes, 0);
      continue;
    }
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->caption, ending(c.caption));
    EXPECT_EQ(e->text, ending(c.text, c.withName));
    // Both sides of the comparisons above go through the same table, so a missing key could match
    // itself; this demands a real entry.
    EXPECT_TRUE(w.engine.localization().hasEntry(hub->locEndingsTable, c.text));
    if (c.withName) EXPECT_NE(e->text.find("Sabeth Lunwick"), std::string::npos);
    ASSERT_TRUE(hub->startscreentext3.live() && hub->startscreentext4.live());
    EXPECT_EQ(hub->startscreentext3->text(), e->caption);
    EXPECT_EQ(hub->startscreentext4->text(), e->text);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(menu->freezes, 1);
  }
}

// A day that completes the fifth and the sixth task reaches the good ending that evening.
TEST_F(HomeWorld, four_tasks_then_six_in_one_day_gives_the_good_ending) {
  // Going from four to six skips the evening with exactly five, so the rule must accept a count
  // beyond its threshold.
  handler->completedTasks = names(4, "Task");
  EXPECT_FALSE(hub->GetEnding().has_value());
  handler->completedTasks = names(6, "Task");
  std::optional<Ending> e = hub->GetEnding();
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->text, ending("GoodEndingText"));
}

// This ending continues the run, and GetEnding itself moves it on: attraction goes from 4 to 5 and
// the day from 4 to 6, while the rival and the spared streak are cleared. The streak starts at 2
// so that its reset shows.
TEST_F(HomeWorld, the_senpai_ending_moves_the_run_on_and_offers_only_the_way_on) {
  handler->senpaiAttractionLevel = 4;
  handler->currentRival = "Velisse Korunda";
  handler->notKillingRivalStreak = 2;
  handler->dayCount = 4;
  ASSERT_TRUE(hub->GetEnding().has_value());
  EXPECT_EQ(handler->currentRival, "");
  EXPECT_EQ(handler->senpaiAttractionLevel, 5);
  EXPECT_EQ(handler->notKillingRivalStreak, 0);
  EXPECT_EQ(handler->dayCount, 6);
  // Gives the banner time to bring its button to full alpha, which usable() insists on.
  w.step(90);
  EXPECT_TRUE(usable("EndingContinueButton"));
  EXPECT_FALSE(usable("EndingMenuButton"));
  // It happens once: the raised attraction no longer reaches it.
  EXPECT_FALSE(hub->GetEnding().has_value());

  ASSERT_NE(control("EndingContinueButton"), nullptr);
  control("EndingContinueButton")->getComponent<hv::Button>()->press();
  w.step(10);
  EXPECT_EQ(w.engine.activeScene().name(), InfoHandlerScript::kTownCutsceneScene);
}

// Counterpart of the test above: a killing streak of 5 ends the run, so the menu button must be
// the usable one.
TEST_F(HomeWorld, a_plain_ending_offers_only_the_way_back_to_the_menu) {
  handler->KillingRivalStreak = 5;
  ASSERT_TRUE(hub->GetEnding().has_value());
  w.step(90);
  EXPECT_TRUE(usable("EndingMenuButton"));
  EXPECT_FALSE(usable("EndingContinueButton"));
  ASSERT_NE(control("EndingMenuButton"), nullptr);
  control("EndingMenuButton")->getComponent<hv::Button>()->press();
  w.step(10);
  EXPECT_EQ(w.engine.activeScene().name(), InfoHandlerScript::kMenuScene);
}

TEST_F(HomeWorld, the_curse_quote_at_home_follows_the_last_school_day) {
  struct Case {
    int day;
    bool removed;
    int diedToday, spared, killed;
    std::optional<std::string> key;
  };
  // With the rival still there, a spared streak of 1 picks its quote by whether others died, and 0
  // and 2 share one. With the rival removed, killing streaks 1 to 3 each have a quote, but no
  // deaths at all, five deaths or a streak of 4 give the insane one. Four deaths with a streak of
  // 2 still give DidKillRival2.
  const Case cases[] = {
      {0, true, 3, 0, 1, std::nullopt},
      {2, false, 1, 1, 0, "DidNotKillRivalButKillOthers"},
      {2, false, 0, 1, 0, "DidNotKillRival"},
      {3, false, 0, 2, 0, "DidNotKillRival2"},
      {3, false, 0, 0, 0, "DidNotKillRival2"},
      {2, true, 1, 0, 1, "DidKillRival"},
      {3, true, 4, 0, 2, "DidKillRival2"},
      {4, true, 2, 0, 3, "DidKillRival3"},
      {2, true, 0, 0, 1, "DidKillRivalInsane"},  // kidnapped into the box, nobody died
      {2, true, 5, 0, 1, "DidKillRivalInsane"},
      {5, true, 1, 0, 4, "DidKillRivalInsane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "day " << c.day << " removed " << c.removed << " died " << c.diedToday << " spared "
                                    << c.spared << " killed " << c.killed);
    handler->dayCount = c.day;
    handler->wasRivalKilled = c.removed;
    handler->thisDaydeadStudentsCount = c.diedToday;
    handler->notKillingRivalStreak = c.spared;
    handler->KillingRivalStreak = c.killed;
    // The handler answers with a key, or nothing on day 0, whereas the hub's CurseQuote returns
    // finished text.
    EXPECT_EQ(handler->GetCurseQuote(), c.key);
  }
}

TEST_F(HomeWorld, the_class_screen_curse_quote_speaks_of_todays_deaths) {
  auto rival = std::make_shared<NPCScript>();
  rival->npcName = "Velisse Korunda";
  struct Case {
    bool hasRival;
    std::vector<std::string> diedToday;
    const char* key;
    bool withName;
  };
  // Without a rival the insane quote comes even though a death is listed. The massacre row puts
  // the rival second in the list, so the lookup cannot rely on the first entry.
  const Case cases[] = {
      {false, {"Velisse Korunda"}, "DidKillRivalInsane", false},
      {true, {"Velisse Korunda"}, "CurseQuoteOnRivalKilled", false},
      {true, {"Bodric Tamsk", "Velisse Korunda"}, "CurseQuoteMassacreAndRival", false},
      {true, {}, "CurseQuoteNoKills", true},
      {true, {"Bodric Tamsk"}, "CurseQuoteKills", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    hub->rivalInfo = c.hasRival ? rival : nullptr;
    hub->listOfStudentsWhoDiedThisDay = c.diedToday;
    std::string expected = c.withName ? hub->LocString(c.key, {hub->playerName}) : hub->LocString(c.key);
    // An empty string or the key itself would mean there is no real entry, and the comparison
    // below could then agree with itself.
    EXPECT_FALSE(expected.empty());
    EXPECT_NE(expected, c.key);
    EXPECT_EQ(hub->CurseQuote(), expected);
  }
  // rivalInfo is still set from the last row, so an empty list leads to the quote that names the
  // player.
  hub->listOfStudentsWhoDiedThisDay.clear();
  EXPECT_NE(hub->CurseQuote().find("Sabeth Lunwick"), std::string::npos);
}

}  // namespace
