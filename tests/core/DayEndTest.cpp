// The end of a school day in the real school: the commit into the cross-scene handler, the
// summary with its texts and buttons, and leaving by the exit once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/GoHomeTrigger.h"
#include "core/InfoHandlerScript.h"
#include "crime/CorpsePropertiesScript.h"
#include "crime/Incinerator.h"
#include "crime/PoliceInvestigationScript.h"
#include "crime/Sewer.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"
#include "player/ThirdPersonCam.h"
#include "support/RecordingServices.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/ConclusionPanel.h"
#include "ui/ReputationBarScript.h"

namespace {

using B = CorpsePropertiesScript::BodyState;

// Ids are kept in the order granted, repeats included, while has() asks only whether an id came at
// least once.
struct RecordingAchievements : Achievements {
  std::vector<int> granted;
  void addAchievement(int id) override { granted.push_back(id); }
  bool has(int id) const { return std::find(granted.begin(), granted.end(), id) != granted.end(); }
};

// Answers the game from fields the test sets. As built, the box is empty and the sewer shut, so
// nobody counts as kidnapped until a test says so.
struct Spots : HidingSpots {
  std::string boxVictim;
  bool sewerOpen = false;
  std::string kidnappingBoxVictim() override { return boxVictim; }
  bool isSewerOpen() override { return sewerOpen; }
};

// Both lists start empty, so a day has neither accepted nor completed tasks unless a test fills
// them in.
struct DoneTasks : Tasks {
  std::vector<std::string> accepted, completed;
  std::vector<std::string> acceptedTaskNpcNames() override { return accepted; }
  std::vector<std::string> completedTaskNpcNames() override { return completed; }
};

struct Contacts : Phone {
  std::vector<RelationshipData> saved;
  std::vector<RelationshipData> saveRelationships() override { return saved; }
};

struct DayEndWorld : ::testing::Test {
  hvtest::TestWorld w{"day-end"};
  GameScript* hub = nullptr;
  InfoHandlerScript* handler = nullptr;
  PoliceInvestigationScript* registry = nullptr;
  std::shared_ptr<hvtest::RecordingPolice> police;
  std::shared_ptr<RecordingAchievements> achievements;
  std::shared_ptr<Spots> spots;
  std::shared_ptr<DoneTasks> tasks;
  std::shared_ptr<Contacts> contacts;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    GameServices& s = GameServices::of(w.engine);
    police = hvtest::record<hvtest::RecordingPolice>(s.police);
    achievements = hvtest::record<RecordingAchievements>(s.achievements);
    spots = hvtest::record<Spots>(s.hidingSpots);
    tasks = hvtest::record<DoneTasks>(s.tasks);
    contacts = hvtest::record<Contacts>(s.phone);
    handler = InfoHandlerScript::Singleton(w.engine);
    registry = PoliceInvestigationScript::Singleton(w.engine);
    // rival() reads through rivalInfo without a check, so a day without a rival must stop here.
    ASSERT_TRUE(handler && registry && hub->rivalInfo);
  }

  CorpsePropertiesScript* body(const std::string& name, B state) {
    auto* b = w.make("Body " + name)->addComponent<CorpsePropertiesScript>();
    b->victimName = name;
    b->bodyState = state;
    registry->AddCorpse(*b);
    return b;
  }
  Interactable* npcNamed(const std::string& name) {
    for (auto& r : hub->listofnpcs)
      if (Interactable* n = r.live(); n && n->npc->npcName == name) return n;
    return nullptr;
  }
  // The count goes down only for students that are live and not the rival, because the tests
  // before it cut the condition short. someStudent(0) and someStudent(1) are thus two different
  // students, and null comes back when too few are left.
  Interactable* someStudent(int skip = 0) {
    for (auto& r : hub->listOfNpcsExcludingTeachers)
      if (Interactable* n = r.live(); n && !hub->IsThisNPCTheRival(n->npc->npcName) && skip-- == 0) return n;
    return nullptr;
  }
  ConclusionPanel* panel() { return hub->conclusion.live(); }
  // Looks at the object's own active flag, not at its parents, and takes a lost reference as not
  // shown.
  bool shown(const hv::Ref<hv::GameObject>& g) { return g.live() && g->activeSelf(); }
  void realSeconds(double s) { w.engine.stepFrames(static_cast<int>(s * 60.0 + 0.5), hvtest::TestWorld::kDt); }
  std::string rival() const { return hub->rivalInfo->npcName; }
};

}  // namespace

TEST_F(DayEndWorld, the_commit_writes_each_handler_field_by_the_days_events) {
  struct Row {
    // Each row runs in three steps: the loop resets the shared state, arrange sets up the day's
    // events, and check reads the handler after the commit. The lambdas hold references to the
    // locals of this test, so the rows must not outlive it.
    const char* name;
    std::function<void()> arrange;
    std::function<void()> check;
  };
  const std::string earlier = "Hollis Varnadine", today = "Maelis Orrin", prisoner = "Cassia Wendt";
  std::vector<Row> rows = {
      {"deaths today and earlier", [&] { hub->deadStudents = {earlier, today}; hub->listOfStudentsWhoDiedThisDay = {today}; },
       [&] {
         // The list carries over all the dead, while the count covers today only: two names, but a
         // count of one.
         EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{earlier, today}));
         EXPECT_EQ(handler->thisDaydeadStudentsCount, 1);
         // One death is enough to break this ending in the Yandere mode. The next row has a death
         // as well, but in the Yangire mode, where the flag must stay false.
         EXPECT_TRUE(handler->senpaiEndingBroken);
       }},
      {"deaths in the other mode", [&] { hub->deadStudents = {earlier}; hub->gameMode = GameScript::GameMode::Yangire; },
       [&] { EXPECT_FALSE(handler->senpaiEndingBroken); }},
      {"puppet", [&] { handler->controlledPuppetCharacterInfo = ControlledPuppetCharacterInfo(true, "Mirel Castwell", nullptr); },
       [&] {
         // The commit turns the puppet into one of the dead and then blanks its record, so the
         // next day does not start with the same puppet.
         EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"Mirel Castwell"}));
         EXPECT_FALSE(handler->controlledPuppetCharacterInfo.doesExist);
         EXPECT_TRUE(handler->controlledPuppetCharacterInfo.characterName.empty());
       }},
      {"senpai notice", [&] { handler->noticedBySenpai = true; handler->senpaiAttractionLevel = 1; },
       [&] {
         // The notice is used up by the commit: it raises the attraction by one, here from 1 to 2,
         // and is cleared so that it cannot count again the next day.
         EXPECT_FALSE(handler->noticedBySenpai);
         EXPECT_EQ(handler->senpaiAttractionLevel, 2);
       }},
      {"prisoner and the police", [&] { handler->kidnappedCharacter = prisoner; hub->deadStudents = {prisoner, earlier}; hub->policeInvestigating = true; },
       [&] {
         // When the police investigate, the prisoner is freed: the name leaves both
         // kidnappedCharacter and the list of the dead, while the other victim stays on it.
         EXPECT_TRUE(handler->kidnappedCharacter.empty());
         EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{earlier})) << "a prisoner the police took stayed dead";
       }},
      {"prisoner without the police", [&] { handler->kidnappedCharacter = prisoner; hub->deadStudents = {prisoner}; },
       [&] {
         // Without the police the prisoner stays in both places, so being held counts as dead for
         // the days to come.
         EXPECT_EQ(handler->kidnappedCharacter, prisoner);
         EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{prisoner}));
       }},
      {"new prisoner in the box", [&] { spots->boxVictim = prisoner; }, [&] { EXPECT_EQ(handler->kidnappedCharacter, prisoner); }},
      {"new prisoner and the police", [&] { spots->boxVictim = prisoner; hub->policeInvestigating = true; },
       [&] { EXPECT_TRUE(handler->kidnappedCharacter.empty()); }},
      {"rival dead", [&] { hub->listOfStudentsWhoDiedThisDay = {rival()}; handler->KillingRivalStreak = 2; handler->notKillingRivalStreak = 3; },
       [&] {
         EXPECT_TRUE(handler->currentRival.empty());
         EXPECT_TRUE(handler->wasRivalKilled);
         EXPECT_EQ(handler->KillingRivalStreak, 3);
         // A rival's death adds to one streak and ends the other: 2 becomes 3, and 3 falls to 0.
         EXPECT_EQ(handler->notKillingRivalStreak, 0);
         EXPECT_TRUE(achievements->has(GameScript::kRivalRemovedAchievement));
       }},
      {"rival kidnapped", [&] { spots->boxVictim = rival(); handler->KillingRivalStreak = 0; },
       [&] {
         // Nobody has died in this row. The rival's name in the box alone counts as a kill and
         // takes the streak from 0 to 1.
         EXPECT_TRUE(handler->wasRivalKilled);
         EXPECT_EQ(handler->KillingRivalStreak, 1);
       }},
      {"rival alive", [&] { handler->KillingRivalStreak = 2; handler->notKillingRivalStreak = 1; },
       [&] {
         EXPECT_EQ(handler->currentRival, rival());
         EXPECT_FALSE(handler->wasRivalKilled);
         // The two streaks are not mirror images: a rival left alive raises the second from 1 to 2
         // but does not set the first back to 0.
         EXPECT_EQ(handler->KillingRivalStreak, 2);
         EXPECT_EQ(handler->notKillingRivalStreak, 2);
       }},
      {"tasks, contacts and reputation",
       [&] {
         tasks->completed = {"Idrina Havercroft"};
         contacts->saved = {{"Idrina Havercroft", 2}};
         ReputationBarScript* bar = ReputationBarScript::Singleton(w.engine);
         bar->SetReputation(10);
         bar->Reputation(-12.7f);
       },
       [&] {
         EXPECT_EQ(handler->completedTasks, (std::vector<std::string>{"Idrina Havercroft"}));
         EXPECT_EQ(handler->relationshipDatas, (std::vector<RelationshipData>{{"Idrina Havercroft", 2}}));
         // Stops before the next line reads through reputationData, which may be unset.
         ASSERT_TRUE(handler->reputationData);
         // Both numbers are cut towards zero, so -12.7 is stored as -12 and not -13, and the 10
         // set before it leaves no trace in either.
         EXPECT_EQ(*handler->reputationData, (ReputationData{-12, -12}));
       }},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    // StoreDataToInfoHandler works once per day, so without this reset every row after the first
    // would check a handler that nothing was written to.
    hub->dayCommitted = false;
    hub->deadStudents.clear();
    hub->listOfStudentsWhoDiedThisDay.clear();
    hub->policeInvestigating = false;
    hub->gameMode = GameScript::GameMode::Yandere;
    // The handler outlives the rows too. What one row leaves in it, such as a prisoner or a broken
    // ending, would otherwise decide the next one.
    handler->senpaiEndingBroken = false;
    handler->kidnappedCharacter.clear();
    handler->controlledPuppetCharacterInfo = ControlledPuppetCharacterInfo(false, "", nullptr);
    spots->boxVictim.clear();
    achievements->granted.clear();
    r.arrange();
    hub->StoreDataToInfoHandler();
    r.check();
  }
  // Once per day: a second commit writes nothing.
  handler->deadstudentsList = {"kept"};
  // dayCommitted is still set from the last row, so this call must return without touching the
  // list.
  hub->StoreDataToInfoHandler();
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"kept"}));
}

TEST_F(DayEndWorld, the_summary_counts_witnesses_and_every_kind_of_death) {
  Interactable* first = someStudent(0);
  Interactable* second = someStudent(1);
  ASSERT_TRUE(first && second);
  const std::string p = hub->playerName;
  // present counts witnesses still in school and gone those who went home. gotAway is the value
  // expected in gameover after the call.
  struct Row {
    const char* name;
    int present, gone;
    std::vector<std::pair<std::string, B>> bodies;
    std::string killed;  // the expected first part; empty for none
    bool gotAway;
  };
  const std::string a = "Idrina Havercroft", b = "Maelis Orrin", c = "Cassia Wendt", d = "Mirel Castwell";
  // Being caught takes a victim and at least two witnesses, wherever they are: one who stayed and
  // one who went home are enough. Two witnesses without a victim, or one victim with one witness,
  // let the player go. Tranquilised and apprehended bodies are no victims here, while pushed,
  // burned and poisoned ones are. In a list of names the last one goes through andName.
  std::vector<Row> rows = {
      {"nobody, nothing", 0, 0, {}, "", true},
      {"two witnesses, no victim", 2, 0, {}, "", true},
      {"tranquilised and apprehended are no victims", 2, 0, {{a, B::Tranquilized}, {b, B::Apprehended}}, "", true},
      {"one victim, no witness", 0, 0, {{a, B::Dead}}, hub->LocString("Conclusion1Dead", {a}), true},
      {"one victim, one witness", 1, 0, {{a, B::PushedFromWindow}}, hub->LocString("Conclusion1Dead", {a}), true},
      {"one victim, a witness who went home", 0, 1, {{a, B::Burned}}, hub->LocString("Conclusion1Dead", {a}), true},
      {"several, one stayed and one went", 1, 1, {{a, B::Dead}, {b, B::Burned}, {c, B::Poisoned}},
       hub->LocString("ConclusionALotDead", {a + ", " + b + ", " + hub->LocString("andName", {c})}), false},
      {"several, two stayed", 2, 0, {{a, B::Dead}, {d, B::Poisoned}}, hub->LocString("ConclusionALotDead", {a + ", " + hub->LocString("andName", {d})}),
       false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    registry->corpsesOnTerritory.clear();
    hub->infoFromGoneStudents.clear();
    // Both flags are written in each row, true or false, so a witness from the row before does not
    // linger.
    first->hasSeenPlayerCommittingAMurder = r.present >= 1;
    second->hasSeenPlayerCommittingAMurder = r.present >= 2;
    if (r.gone) hub->infoFromGoneStudents.push_back({"Bodric Tamsk", true});
    // This student went home having seen nothing and is added in each row, to show that only the
    // flag makes a witness and not merely being in the list.
    hub->infoFromGoneStudents.push_back({"Ilvar Nemby", false});
    for (auto& [name, state] : r.bodies) body(name, state);
    // Set to true first, so a false afterwards must come from the call. Here gameover is true when
    // the player got away and false when caught.
    hub->gameover = true;
    const std::string text = hub->GetAnalyticalInformation();
    EXPECT_EQ(hub->gameover, r.gotAway);
    if (r.killed.empty()) {
      // Without a victim the witness part is left empty, even in the rows where two students saw
      // something.
      EXPECT_EQ(text, hub->LocString("FullConclusionText", {hub->LocString("ZeroKills"), ""}));
      continue;
    }
    const int witnesses = r.present + r.gone;
    // A single witness is named, whether still in school or gone; from two on only their number is
    // given.
    const std::string who = witnesses == 0   ? hub->LocString("ZeroWitnesses")
                            : witnesses == 1 ? hub->LocString("OneWitness", {r.present ? first->npc->npcName : "Bodric Tamsk", p})
                                             : hub->LocString("MoreThanOneWitness", {std::to_string(witnesses), p});
    EXPECT_EQ(text, hub->LocString("FullConclusionText", {r.killed, who}));
  }
}

TEST_F(DayEndWorld, an_open_sewer_and_the_incinerator_list_their_bodies) {
  auto* sewer = w.make("Sewer")->addComponent<Sewer>();
  // This body is only tranquilised, which would not count lying in the school. In the open sewer
  // it is listed all the same.
  sewer->hiddenBodies.push_back({"Maelis Orrin", B::Tranquilized});
  registry->sewerScript = hv::refOf(sewer);
  auto* incinerator = w.make("Incinerator")->addComponent<Incinerator>();
  incinerator->hiddenCorpses.push_back({"Cassia Wendt", B::Dead});
  registry->incineratorScript = hv::refOf(incinerator);
  // While the sewer is shut its body is left out; the incinerator needs no such condition. Once
  // the sewer is open, its victims come after those of the incinerator.
  EXPECT_EQ(hub->SummaryVictims(), (std::vector<std::string>{"Cassia Wendt"}));
  spots->sewerOpen = true;
  EXPECT_EQ(hub->SummaryVictims(), (std::vector<std::string>{"Cassia Wendt", "Maelis Orrin"}));
}

TEST_F(DayEndWorld, leaving_with_no_witnesses_commits_once_and_offers_the_way_home) {
  // Counts errors logged from here on, so the last check covers the whole way out, the missing
  // task item and the repeated calls included.
  hvtest::LogCounter errors{hv::LogLevel::Error};
  body("Idrina Havercroft", B::Dead);
  hub->listOfStudentsWhoDiedThisDay = {"Idrina Havercroft"};
  hub->AddNPCToDeadStudentsList("Idrina Havercroft");
  // Starts the countdown that leaving has to stop, or the check for one stop below would have
  // nothing to stop.
  hub->CallPolice();
  // The day's special task is missing its item: no achievement and no error.
  hub->gameItems.clear();
  hub->OnPlayerLeftSchool();
  EXPECT_TRUE(hub->dayCommitted);
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"Idrina Havercroft"}));
  EXPECT_EQ(police->stops, 1) << "leaving school left the police countdown running";
  ASSERT_NE(panel(), nullptr);
  EXPECT_TRUE(panel()->IsShown());
  EXPECT_TRUE(hub->playerscript->halted);
  // The buttons come up only some way into the summary, so they are looked at after 4.6 seconds. A
  // player who got away is offered the third button; the first two belong to an arrest.
  realSeconds(4.6);
  EXPECT_TRUE(shown(panel()->finalButton3));
  EXPECT_FALSE(shown(panel()->finalButton1));
  EXPECT_FALSE(shown(panel()->finalButton2));
  // The rival is alive: no final text.
  EXPECT_EQ(panel()->finalText->text(), "");
  EXPECT_FALSE(achievements->has(GameScript::kDayCompletedAchievement));

  // A second contact with the exit, the skip control, or the senpai change nothing.
  handler->deadstudentsList = {"kept"};
  // Taken before the repeated calls, since a summary started again would write its texts anew.
  const std::string results = panel()->resultsText->text();
  hub->OnPlayerLeftSchool();
  hub->SkipDay();
  hub->OnSenpaiMet();
  // Longer than the 4.6 seconds the first summary was given, so a second one would have had time
  // to show itself.
  realSeconds(5);
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"kept"}));
  EXPECT_EQ(panel()->resultsText->text(), results);
  EXPECT_EQ(police->stops, 1);
  EXPECT_EQ(errors.count, 0) << errors.last;
}

TEST_F(DayEndWorld, a_caught_players_day_leaves_the_handler_untouched) {
  body("Idrina Havercroft", B::Dead);
  hub->AddNPCToDeadStudentsList("Idrina Havercroft");
  someStudent(0)->hasSeenPlayerCommittingAMurder = true;
  // Together with the student above this makes two witnesses to one victim, which is just enough
  // to be caught.
  hub->infoFromGoneStudents.push_back({"Bodric Tamsk", true});
  // The list, the notice and the streak are all things a commit would change: it would replace the
  // first, clear the second and raise the third, as the rival is alive. Finding them as they were
  // shows that no part of it ran.
  handler->deadstudentsList = {"from yesterday"};
  handler->noticedBySenpai = true;
  const int streak = handler->notKillingRivalStreak;
  hub->OnPlayerLeftSchool();
  realSeconds(4.6);
  EXPECT_FALSE(hub->gameover);
  EXPECT_FALSE(hub->dayCommitted);
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"from yesterday"}));
  EXPECT_TRUE(handler->noticedBySenpai);
  EXPECT_EQ(handler->notKillingRivalStreak, streak);
  EXPECT_EQ(panel()->finalText->text(), hub->LocString("WereArrested"));
  EXPECT_TRUE(shown(panel()->finalButton1));
  EXPECT_TRUE(shown(panel()->finalButton2));
  EXPECT_FALSE(shown(panel()->finalButton3));
}

TEST_F(DayEndWorld, the_day_with_the_rival_gone_is_completed_and_the_special_task_is_rewarded) {
  hub->listOfStudentsWhoDiedThisDay = {rival()};
  hub->AddNPCToDeadStudentsList(rival());
  // Item 1 and student 5 are read by index below, so both lists must reach that far.
  ASSERT_GT(hub->gameItems.size(), 1u);
  ASSERT_GT(hub->studentInformation.size(), 5u);
  PlayerInventory* inventory = PlayerInventory::Singleton(w.engine);
  ASSERT_NE(inventory, nullptr);
  // The special task needs two things: its item in the inventory and its student among the
  // accepted tasks. Here these are the second game item and the sixth student.
  inventory->items.push_back(hub->gameItems[1]);
  tasks->accepted = {hub->studentInformation[5].NPC->npcName};
  hub->OnPlayerLeftSchool();
  realSeconds(4.6);
  // The final text goes with the rival being gone, whereas the achievement also rests on the task
  // set up above.
  EXPECT_EQ(panel()->finalText->text(), hub->LocString("Completed"));
  EXPECT_TRUE(achievements->has(GameScript::kDayCompletedAchievement));
}

TEST_F(DayEndWorld, walking_into_the_open_exit_ends_the_day) {
  // The exit has to be opened first; only then is the player put on it.
  hub->ActivateGoHomePanel();
  hv::GameObject* exit = hub->goToHomeDoor.live();
  ASSERT_TRUE(exit && exit->getComponent<GoHomeTrigger>());
  hub->playerscript->transform().setPosition(exit->transform().position());
  // OnPlayerLeftSchool is not called here. The ten frames give the trigger time to notice the
  // player and end the day by itself.
  w.step(10);
  EXPECT_TRUE(hub->LeftSchool());
  EXPECT_TRUE(hub->summaryStarted);
}

TEST_F(DayEndWorld, an_investigation_without_arrest_commits_the_day_and_goes_home_for_the_evening) {
  hub->AddNPCToDeadStudentsList("Idrina Havercroft");
  hub->AfterPoliceInvestigationNotExposed();
  // The day is committed before the evening loads, so the handler already holds the dead when the
  // next scene starts from it.
  EXPECT_TRUE(hub->dayCommitted);
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"Idrina Havercroft"}));
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseEvening);
  EXPECT_TRUE(handler->IsLoading());
  // The load is spread over frames. The limit of 300 keeps a load that never ends from hanging the
  // test, which then fails on the checks below.
  for (int i = 0; i < 300 && handler->IsLoading(); ++i) w.step();
  // The hub is looked up anew, because the one kept by the fixture belongs to the school that was
  // just left.
  GameScript* home = GameScript::Singleton(w.engine);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->currentGamePlace, GameScript::CurrentPlace::HouseEvening);
}
