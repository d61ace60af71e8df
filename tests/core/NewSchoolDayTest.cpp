/*
 * Checks how GameScript starts a school day and which rules it applies to it. The NewSchoolDay
 * tests load the menu scene for the cross-scene handler and then the school scene, put the run's
 * data on handler and hub, and call begin(); service hooks record what the hub sends out while
 * runTo() steps the engine to the minute under test. Data the start depends on, such as
 * attraction, the dead or a puppet, is set before begin(). The SchoolRules tests build a fresh
 * HubFixture for each case and call one hub method directly, and the calendar test needs no engine
 * at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/StudentMapIconScript.h"
#include "HubFixture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/ThirdPersonCam.h"

namespace {

using Mode = GameScript::GameMode;

// The school scene as the game builds it, entered directly (the handler's loader is tested
// elsewhere); the cross-scene handler comes from the menu.
struct NewSchoolDay : ::testing::Test {
  // Has to come before s, which is built from w.engine; handler and hub point into the scenes this
  // world loads.
  hvtest::TestWorld w{"newday"};
  InfoHandlerScript* handler = nullptr;
  GameScript* hub = nullptr;
  std::vector<std::string> steps;
  std::vector<std::string> victimTexts;
  std::vector<PhoneNotification> delivered;
  std::vector<HintText> hints;
  // Declared last, so it is destroyed before the vectors its callbacks write into.
  hvtest::ServiceHooks s{w.engine};

  // Some tests call this again by hand to get a second day out of the same fixture object, so the
  // recorded lists are emptied and handler and hub are fetched anew. The menu has to load before
  // the school because the handler comes from there and is still used after the change of scene.
  void SetUp() override {
    steps.clear();
    victimTexts.clear();
    delivered.clear();
    hints.clear();
    ASSERT_TRUE(w.engine.loadScene("MainMenuAlt"));
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    // 37 differs from the 0 that day 1 starts with, so a test can tell a carried-over reputation
    // from a reset one.
    handler->reputationData = std::make_shared<ReputationData>(ReputationData{37, 37});
    ASSERT_TRUE(w.engine.loadScene("Game 1"));
    hub = GameScript::Singleton(w.engine);
    ASSERT_NE(hub, nullptr);
    // The text is copied while the window holds, because closing it empties victimText.
    s.victimWindowHolds = [this](bool holds) {
      if (holds) victimTexts.push_back(hub->victimText->text());
    };
    s.deliverPhoneNotification = [this](const PhoneNotification& n, bool) { delivered.push_back(n); };
    s.showHint = [this](HintText h) { hints.push_back(h); };
  }
  // Day and mode go both to the handler and into the call, so the two sources cannot disagree
  // within a test.
  void begin(int day, Mode mode, std::optional<std::string> rival = std::nullopt) {
    handler->dayCount = day;
    handler->gameMode = mode;
    hub->StartNewGame("Lirette Quenby", handler->deadstudentsList, day, rival, mode);
  }
  InGameTime& clock() { return *hub->gameTimeScript.live(); }
  // Times are hours times 100 plus minutes, so 804 is 8:04 and a later minute of the day compares
  // greater. The loop ends on the first frame at or past the time, or after 7200 frames without
  // reporting it.
  void runTo(int hhmm) {
    for (int i = 0; i < 60 * 60 * 2 && clock().worldTime < hhmm; ++i) w.step();
  }
  std::string rivalName() { return hub->rival.live() ? hub->rival->npc->npcName : ""; }
  // The icon is matched by name, since the icon list has no direct link to the rival; without a
  // match the default colour comes back.
  hv::Color rivalIconColor() {
    for (auto& icon : hub->studentMapIcons)
      if (icon.live() && icon->npc->npcName == rivalName()) return icon->color;
    return {};
  }
};

// Each hook adds a line to steps, and the whole list is compared, so a step that is left out,
// repeated or moved fails the test. Hooks that depend on earlier work also look at the hub's state
// and write a different line when called too soon.
TEST_F(NewSchoolDay, the_day_is_set_up_in_its_fixed_order) {
  // Five deaths before today are the least that give security level 1, which is why "security 1"
  // is expected below.
  for (int i = 0; i < 5; ++i) handler->deadstudentsList.push_back("Earlier Victim " + std::to_string(i));
  auto note = [this](std::string step) { steps.push_back(std::move(step)); };
  s.applyGamePlayChanges = [&](bool withCamera) { note(withCamera ? "gameplay with camera" : "gameplay"); };
  s.playerPrepared = [&](const PreparedPlayer&) { note("player"); };
  // Sanity is lowered to 20 before the start, so finding it at the maximum here proves it was
  // restored before the reputation was set.
  s.setReputation = [&](int v) {
    bool sane = hub->playerscript->Sanity() == ThirdPersonCam::kMaxSanity;
    note(hub->rival.live() && sane ? "reputation " + std::to_string(v) + " after rival and sanity" : "reputation early");
  };
  s.setSecurityLevel = [&](int v) { note("security " + std::to_string(v)); };
  s.setMainObjective = [&](const std::string& t) { note("objective " + t); };
  // Settings count as on time if the place is already the school and the clock still stands.
  s.applySceneSettings = [&] {
    note(hub->currentGamePlace == GameScript::CurrentPlace::School && !clock().IsStarted() ? "settings before clock" : "settings late");
  };
  s.startSchoolAds = [&] { note(clock().IsStarted() && hub->startScreenAnimator->activeSelf() ? "ads after clock and banner" : "ads early"); };
  hub->playerscript->SetSanity(20);
  // Reputation is 0 although the handler holds 37, because this is day 1.
  std::vector<std::string> expected{"gameplay with camera", "reputation 0 after rival and sanity", "security 1",
                                    "objective Get rid of Velisse Korunda", "settings before clock", "ads after clock and banner"};
  // The model is built once the character templates are served; then it comes before all else.
  if (w.engine.resources().hasTemplate("Characters/Lirette Quenby/Lirette Quenby WGloves")) expected.insert(expected.begin() + 1, "player");
  begin(1, Mode::Yandere);
  EXPECT_EQ(steps, expected);
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  EXPECT_EQ(hub->deadStudents.size(), 5u);
  EXPECT_EQ(clock().worldTime, 800);
}

// Each row starts a whole day and checks the rival, the reputation, the map icon, the victim
// window and the first-day message together. For example, day 6 in Yandere at attraction 5 gives
// the story rival, at attraction 4 a random one, and a carried-over name wins over the story rival
// but not on day 1.
TEST_F(NewSchoolDay, the_rival_follows_the_day_the_mode_the_attraction_and_a_carried_over_rival) {
  struct Case {
    const char* what;
    int day;
    Mode mode;
    int attraction;
    std::optional<std::string> carried;
    std::string rival;  // empty: chosen at random
    int reputation;
    std::string windowKey;  // empty: by gender and mode; "-": no window
  };
  const Case cases[] = {
      {"day 1, whatever is carried over", 1, Mode::Yangire, 5, "Wenna Ostrav", "Velisse Korunda", 0, "GameStartVelisseKorunda"},
      {"day 6 in Yandere at attraction 5", 6, Mode::Yandere, 5, std::nullopt, "Rudvik Paldrane", 37, "GameStartRudvikRival"},
      {"day 6 with a rival carried over", 6, Mode::Yandere, 5, "Wenna Ostrav", "Wenna Ostrav", 37, "-"},
      {"day 6 at attraction 4", 6, Mode::Yandere, 4, std::nullopt, "", 37, ""},
      {"day 6 in Yangire", 6, Mode::Yangire, 5, std::nullopt, "", 37, ""},
      {"an ordinary day, carried over", 4, Mode::Yangire, 1, "Tamsin Leor", "Tamsin Leor", 37, "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the day inside the same test; the hook for reputation and the attraction level are
    // set after it because SetUp fetches the handler again and each row needs its own values.
    NewSchoolDay::TearDown();
    NewSchoolDay::SetUp();
    handler->senpaiAttractionLevel = c.attraction;
    std::vector<int> reputations;
    s.setReputation = [&](int v) { reputations.push_back(v); };
    begin(c.day, c.mode, c.carried);
    if (!c.rival.empty()) {
      EXPECT_EQ(rivalName(), c.rival);
    } else {
      ASSERT_TRUE(hub->rival.live());
      // A random rival cannot be checked by name, so the limits on the draw are checked instead:
      // not the Blind id, not a teacher, and female in Yandere. Yangire leaves the gender open.
      const NPCScript& r = *hub->rival->npc;
      EXPECT_NE(r.npcID, FixedNPCId::Blind);
      EXPECT_FALSE(hub->rival->isATeacher);
      if (c.mode == Mode::Yandere) {
        EXPECT_EQ(r.gender, NPCScript::Gender::Female);
      }
    }
    ASSERT_TRUE(hub->rivalInfo);
    EXPECT_EQ(hub->rivalInfo->npcName, rivalName());
    // Comparing the whole vector also proves that the reputation is set exactly once per start.
    EXPECT_EQ(reputations, std::vector<int>{c.reputation});
    // A rival chosen by story or carried over shows white on the map; one drawn at random later, grey.
    EXPECT_EQ(rivalIconColor(), c.rival.empty() ? StudentMapIconScript::kOtherColor : StudentMapIconScript::kRivalColor);
    // The window is due at 8:02, so by 8:04 it has either opened or will not open.
    runTo(804);
    w.step();
    if (c.windowKey == "-") {
      EXPECT_TRUE(victimTexts.empty());
    } else {
      // For a random rival the text depends on who was drawn, so the hub is asked for it after the
      // draw.
      std::string expected = c.windowKey.empty() ? hub->CheckGenderAndReturnLocVictimTex(c.mode) : hub->LocString(c.windowKey);
      EXPECT_EQ(victimTexts, std::vector<std::string>{expected});
    }
    bool firstDayMessage = std::any_of(delivered.begin(), delivered.end(), [](auto& n) { return n.text == "CurseMsg1Velisse"; });
    EXPECT_EQ(firstDayMessage, c.day == 1);
  }
}

// The six names are all the female students a rival can be drawn from, so the draw for Yandere
// finds nobody and the rival reference stays empty.
TEST_F(NewSchoolDay, without_a_living_female_student_no_rival_is_chosen_and_the_objective_waits) {
  for (const char* name : {"Sabeth Lunwick", "Velisse Korunda", "Wenna Ostrav", "Ondine Marrow", "Cassia Wendt", "Tamsin Leor"})
    handler->deadstudentsList.push_back(name);
  std::vector<std::string> titles, objectives;
  s.setMainObjective = [&](const std::string& t) { objectives.push_back(t); };
  s.setObjectiveTitle = [&](const std::string& t) { titles.push_back(t); };
  begin(3, Mode::Yandere);
  EXPECT_FALSE(hub->rival.live());
  EXPECT_TRUE(hub->aliveFemaleStudents.empty());
  // Running past 8:02 shows that without a rival neither the window nor the objective appears.
  runTo(803);
  EXPECT_TRUE(victimTexts.empty());
  EXPECT_TRUE(objectives.empty());
  // The objective is written as soon as there is a rival.
  hub->rival = hub->listOfNpcsExcludingTeachers.front();
  // Two frames are enough for the waiting objective to notice the rival, and the size check shows
  // that it is written once rather than on every frame.
  w.step(2);
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Get rid of " + rivalName());
}

// Both draws run 300 times on one day, each replacing hub->rival. The flags and sets gather what
// turned up, so the test checks the limits on every draw and the spread over all of them; if the
// six female students are equally likely, the chance of one never appearing is negligible.
TEST_F(NewSchoolDay, a_random_rival_is_never_npc_36_nor_a_teacher) {
  begin(3, Mode::Yandere);
  std::set<std::string> females, anyone;
  bool storyCharacter = false, male = false;
  for (int i = 0; i < 300; ++i) {
    hub->GetFemaleRival();
    ASSERT_TRUE(hub->rival.live());
    EXPECT_NE(hub->rival->npc->npcID, FixedNPCId::Blind);
    EXPECT_EQ(hub->rival->npc->gender, NPCScript::Gender::Female);
    females.insert(rivalName());
    hub->GetRandomRival();
    EXPECT_NE(hub->rival->npc->npcID, FixedNPCId::Blind);
    EXPECT_FALSE(hub->rival->isATeacher);
    EXPECT_NE(hub->rival->npc->npcID, FixedNPCId::StaffNotTeacher);
    anyone.insert(rivalName());
    // Uses |= so that one hit among the 300 draws is enough; story characters and male students
    // may be drawn here but need not be each time.
    storyCharacter |= std::any_of(hub->playableCharactersList.begin(), hub->playableCharactersList.end(),
                                  [&](auto& s) { return s.NPC->npcName == rivalName(); });
    male |= hub->rival->npc->gender == NPCScript::Gender::Male;
  }
  EXPECT_EQ(females.size(), 6u);
  EXPECT_GT(anyone.size(), females.size());
  EXPECT_TRUE(storyCharacter);
  EXPECT_TRUE(male);
}

// The first half lets the clock pass through 8:02, the second sets it from 8:00 straight to 8:05,
// so the minute of the window never comes and it must not open late.
TEST_F(NewSchoolDay, the_victim_window_opens_at_8_02_and_is_dropped_when_the_clock_jumped_past) {
  begin(1, Mode::Yandere);
  runTo(802);
  w.step();
  ASSERT_EQ(victimTexts.size(), 1u);
  EXPECT_TRUE(hub->victimWindowShowing);
  EXPECT_EQ(hub->victimText->text(), victimTexts[0]);
  EXPECT_EQ(hub->victimSprite->sprite, hub->rivalInfo->contactIconPath);
  // Closing has to empty the text as well as lower the flag.
  hub->CloseVictimWindow();
  EXPECT_FALSE(hub->victimWindowShowing);
  EXPECT_EQ(hub->victimText->text(), "");

  NewSchoolDay::TearDown();
  NewSchoolDay::SetUp();
  begin(1, Mode::Yandere);
  // The jump comes after begin(), when the window is already waiting for its minute.
  clock().SetTimeManually(8, 5);
  runTo(810);
  EXPECT_TRUE(victimTexts.empty());
  EXPECT_FALSE(hub->victimWindowShowing);
}

// Day 8 is the Wednesday of the second week, dated 21, as in the calendar table below.
TEST_F(NewSchoolDay, the_banner_shows_the_date_and_day_name_for_its_seconds) {
  begin(8, Mode::Yandere);
  hv::GameObject* banner = hub->startScreenAnimator.live();
  ASSERT_TRUE(banner->activeSelf());
  EXPECT_EQ(hub->startscreentext1->text(), hub->LocString("Date", {"21"}));
  EXPECT_EQ(hub->startscreentext2->text(), hub->LocString("Wednesday"));
  // Seconds are turned into frames by dividing by the fixed step. The banner is still up after
  // about 4.0 seconds and gone about 0.1 seconds later, which pins its length between the two.
  w.step(static_cast<int>(4.0 / hvtest::TestWorld::kDt));
  EXPECT_TRUE(banner->activeSelf());
  w.step(static_cast<int>(0.1 / hvtest::TestWorld::kDt));
  EXPECT_FALSE(banner->activeSelf());
}

// Contact rows are named after the students, so rows are looked up by name; the dead student's row
// gets a DeadCross child while a living student's row has no children.
TEST_F(NewSchoolDay, the_dead_are_crossed_out_in_the_contacts_and_a_puppet_comes_along) {
  handler->deadstudentsList = {"Cassia Wendt"};
  // The first field switches the puppet on and the second names it.
  handler->controlledPuppetCharacterInfo = {true, "Ondine Marrow", nullptr};
  begin(4, Mode::Yandere);
  hv::Transform* row = hub->contactsContentList->transform().find("Cassia Wendt");
  ASSERT_NE(row, nullptr);
  hv::Transform* cross = row->find("DeadCross");
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->gameObject().getComponent<hv::Image>()->sprite, hub->xSprite);
  EXPECT_EQ(hub->contactsContentList->transform().find("Tamsin Leor")->childCount(), 0);
  // The puppet is spawned once, by itself, at its place.
  auto named = w.engine.findAllNamed("Ondine Marrow");
  EXPECT_EQ(std::count_if(named.begin(), named.end(), [](hv::GameObject* g) { return g->getComponent<Interactable>() != nullptr; }), 1);
  Interactable* puppet = w.engine.find("Ondine Marrow")->getComponent<Interactable>();
  EXPECT_TRUE(puppet->isAControlledPuppet);
  EXPECT_TRUE(puppet->disableVision);
  EXPECT_TRUE(puppet->disablePathfinding);
  // Its agent puts it on the ground under the spawn point.
  EXPECT_FLOAT_EQ(puppet->transform().position().x, GameScript::kPuppetSpawn.x);
  EXPECT_FLOAT_EQ(puppet->transform().position().z, GameScript::kPuppetSpawn.z);
}

// An unknown puppet costs the player one hint and nothing else: no object is made and the clock
// still starts.
TEST_F(NewSchoolDay, a_puppet_without_definition_raises_the_error_hint_and_the_day_goes_on) {
  handler->controlledPuppetCharacterInfo = {true, "Ghost Of Nobody", nullptr};
  begin(4, Mode::Yandere);
  EXPECT_EQ(hints, std::vector<HintText>{HintText::Error});
  EXPECT_EQ(w.engine.find("Ghost Of Nobody"), nullptr);
  EXPECT_TRUE(clock().IsStarted());
}

// Days 1 to 15 are three school weeks of five days. The date is the day plus 11, plus 2 for each
// weekend passed: day 5 gives 16, day 6 gives 19 and day 15 gives 30. Days 0 and 16 lie outside
// and fall back to Monday and 0.
TEST(SchoolCalendar, day_names_and_dates_for_days_0_to_16) {
  const std::pair<const char*, int> expected[17] = {
      {"Monday", 0},     {"Monday", 12},   {"Tuesday", 13}, {"Wednesday", 14}, {"Thursday", 15}, {"Friday", 16},
      {"Monday", 19},    {"Tuesday", 20},  {"Wednesday", 21}, {"Thursday", 22}, {"Friday", 23},  {"Monday", 26},
      {"Tuesday", 27},   {"Wednesday", 28}, {"Thursday", 29}, {"Friday", 30},  {"Monday", 0}};
  for (int day = 0; day <= 16; ++day) {
    SCOPED_TRACE(day);
    EXPECT_EQ(GameScript::GetCurrentDayName(day), expected[day].first);
    EXPECT_EQ(GameScript::GetCurrentDayNumber(day), expected[day].second);
  }
}

// The tests here build another HubFixture per case, so objects, flags and lists from one row
// cannot reach the next.
struct SchoolRules : ::testing::Test, hubtest::HubFixture {
  SchoolRules() : HubFixture("newday-rules") {}
};

// Deaths of today do not count yet: 10 dead with 1 today leaves 9 and level 1, and 6 with 2 today
// leaves 4 and level 0. The levels begin at 5 and 10.
TEST_F(SchoolRules, security_follows_the_deaths_of_earlier_days) {
  struct Case { int dead, diedToday, level; bool cameras, detectors; };
  const Case cases[] = {{4, 0, 0, false, false}, {5, 0, 1, true, false}, {9, 0, 1, true, false},
                        {10, 0, 2, true, true},  {10, 1, 1, true, false}, {6, 2, 0, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dead << " dead, " << c.diedToday << " today");
    hubtest::HubFixture f("newday-security");
    hvtest::ServiceHooks s{f.w.engine};
    std::vector<int> levels;
    s.setSecurityLevel = [&](int v) { levels.push_back(v); };
    for (int i = 0; i < c.dead; ++i) f.hub->deadStudents.push_back("Victim " + std::to_string(i));
    // Today's victims reuse the first names of the full list, since a death of today is in both
    // lists.
    for (int i = 0; i < c.diedToday; ++i) f.hub->listOfStudentsWhoDiedThisDay.push_back("Victim " + std::to_string(i));
    f.hub->SetSecurityLevel();
    EXPECT_EQ(f.hub->securityLevel, c.level);
    // Level 0 is not announced, so the hook must stay silent then.
    EXPECT_EQ(levels, c.level ? std::vector<int>{c.level} : std::vector<int>{});
    EXPECT_EQ(f.w.engine.find("SecurityCameras") != nullptr, c.cameras);
    EXPECT_EQ(f.w.engine.find("MetalDetectors") != nullptr, c.detectors);
  }
}

// Rows differ in one condition at a time. Attraction 3 brings message and appointment on day 3 but
// not on day 4, attraction 2 brings the love letter, and a broken ending takes each of these away.
TEST_F(SchoolRules, the_game_mode_sets_the_days_rules) {
  struct Case {
    const char* what;
    Mode mode;
    int day, attraction;
    bool broken;
    bool senpaiMessage, appointment, loveLetter, yangireDisplay;
  };
  const Case cases[] = {
      {"Yangire", Mode::Yangire, 3, 3, false, false, false, false, true},
      {"Yandere, attraction 3 on day 3", Mode::Yandere, 3, 3, false, true, true, false, false},
      {"Yandere, attraction 3 on day 4", Mode::Yandere, 4, 3, false, false, false, false, false},
      {"Yandere, attraction 3, ending broken", Mode::Yandere, 3, 3, true, false, false, false, false},
      {"Yandere, attraction 2", Mode::Yandere, 4, 2, false, false, false, true, false},
      {"Yandere, attraction 2, ending broken", Mode::Yandere, 4, 2, true, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hubtest::HubFixture f("newday-mode");
    f.handler->dayCount = c.day;
    f.handler->senpaiAttractionLevel = c.attraction;
    f.handler->senpaiEndingBroken = c.broken;
    hv::GameObject* desk = f.w.make("SenpaiDesk");
    hv::GameObject* menu = f.w.make("SenpaiMenu");
    f.hub->senpaiDeskScripts = desk->ref();
    f.hub->phoneSenpaiMenu = menu->ref();
    int appointments = 0;
    auto* controller = f.hub->player->addComponent<ThirdPersonCam>();
    f.hub->playerscript = hv::Ref<ThirdPersonCam>(controller);
    // Set beforehand so that a mode which clears it can be told from one that leaves it alone.
    controller->isLoveSick = true;
    std::vector<PhoneNotification> messages;
    hvtest::ServiceHooks s{f.w.engine};
    s.initializeAppointment = [&] { appointments++; };
    s.deliverPhoneNotification = [&](const PhoneNotification& n, bool) { messages.push_back(n); };
    // The clock starts at 8:09, one minute before the message is stamped, so a short run is enough
    // to deliver it.
    f.clock->StartClock(8, 9);
    f.hub->DefineGamemode(c.mode);
    // Twelve frames of a quarter second make three seconds.
    f.w.engine.stepFrames(4 * 3, 0.25);
    EXPECT_EQ(appointments, c.appointment ? 1 : 0);
    // The Yangire days show no love-sick overlay.
    EXPECT_EQ(controller->isLoveSick, !c.yangireDisplay);
    EXPECT_EQ(desk->activeSelf(), c.mode == Mode::Yandere);
    EXPECT_EQ(menu->activeSelf(), c.mode == Mode::Yandere);
    EXPECT_EQ(f.handler->neededHelp == GameScript::NeededHelp::LoveLetter, c.loveLetter);
    // Asserted rather than expected, because messages[0] is read next.
    ASSERT_EQ(messages.size(), c.senpaiMessage ? 1u : 0u);
    if (c.senpaiMessage) {
      EXPECT_EQ(messages[0].timesent, 810);
      EXPECT_EQ(messages[0].caption, "Senpai");
      EXPECT_EQ(messages[0].text, "SenpaiThankfulMessage");
    }
  }
}

TEST_F(SchoolRules, the_tests_appear_on_the_second_day_only) {
  for (int day : {1, 2, 3}) {
    hubtest::HubFixture f("newday-exams");
    hv::GameObject* exams = f.w.make("Exams");
    // Switched off first, so day 2 has to switch the object on and the other days have to leave it
    // off.
    exams->setActive(false);
    f.hub->exams = exams->ref();
    f.handler->dayCount = day;
    f.hub->DefineGamemode(Mode::Yangire);
    EXPECT_EQ(exams->activeSelf(), day == 2) << day;
  }
}

}  // namespace
