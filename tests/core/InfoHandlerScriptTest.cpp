#include <gtest/gtest.h>

#include <set>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "core/DontDestroyScript.h"
#include "core/InGameTime.h"
#include "core/LoadingUi.h"
#include "npc/NPCScript.h"
#include "core/InfoHandlerScript.h"
#include "platform/ui/Image.h"
#include "platform/data/Files.h"
#include "support/TestWorld.h"

namespace {

struct ErrorHints : Hints {
  int& errors;
  explicit ErrorHints(int& e) : errors(e) {}
  void show(HintText h) override { errors += h == HintText::Error; }
};

struct HandlerWorld : ::testing::Test {
  struct Menu : FrontEnd {
    HandlerWorld& t;
    explicit Menu(HandlerWorld& world) : t(world) {}
    void checkIfShouldPromptToSub() override { t.promptAsked++; }
    void setLibraryGraphicsSettings() override { t.libraryGraphics++; }
  };
  hvtest::TestWorld w{"handler"};
  InfoHandlerScript* handler = nullptr;
  int errorHints = 0;
  int promptAsked = 0;
  int libraryGraphics = 0;

  void SetUp() override {
    GameServices& s = GameServices::of(w.engine);
    s.hints = std::make_shared<ErrorHints>(errorHints);
    s.frontEnd = std::make_shared<Menu>(*this);
    ASSERT_TRUE(w.engine.loadScene("MainMenuAlt"));
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    w.step();
  }

  hv::GameObject* overlayUnderCanvas() {
    hv::GameObject* canvas = w.engine.find("Canvas");
    if (!canvas) return nullptr;
    auto* t = canvas->transform().find("LoadingScreen");
    return t ? &t->gameObject() : nullptr;
  }
  GameScript* hub() {
    auto* p = w.engine.find("GameProcessors");
    return p ? p->getComponentInChildren<GameScript>() : nullptr;
  }
  // Steps until the new scene's hub has been entered (or the frames run out).
  GameScript* runUntilEntered(int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      w.step();
      if (auto* h = hub(); h && h->sceneEntries > 0) return h;
    }
    return nullptr;
  }
  void writeSave(const std::string& slot, const std::string& text) {
    ASSERT_TRUE(hv::Files::writeText(w.engine.files().persistentDataPath() + "/" + slot + ".vurk", text));
  }
};

TEST_F(HandlerWorld, loading_picture_is_under_the_old_canvas_in_the_frame_the_loader_starts) {
  ASSERT_TRUE(handler->StartNewGame("Lirette Quenby"));
  hv::GameObject* overlay = overlayUnderCanvas();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(w.engine.activeScene().name(), "MainMenuAlt");
  EXPECT_TRUE(overlay->activeInHierarchy());
  auto* picture = overlay->getComponentInChildren<hv::Image>();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->sprite.rfind("LoadingScreenCover/", 0), 0u);
  hv::Ref<hv::GameObject> ref = overlay->ref();
  ASSERT_NE(runUntilEntered(), nullptr);
  // It went with the old scene.
  EXPECT_FALSE(ref.alive());
}

TEST_F(HandlerWorld, loading_pictures_are_numbered_1_to_13) {
  std::set<std::string> seen;
  for (int i = 0; i < 3000; ++i) seen.insert(handler->GetLoadingScreen());
  std::set<std::string> expected;
  for (int n = 1; n <= 13; ++n) expected.insert("LoadingScreenCover/" + std::to_string(n));
  EXPECT_EQ(seen, expected);
}

TEST_F(HandlerWorld, new_school_day_enters_the_hub_once_with_the_run_state) {
  handler->dayCount = 3;
  handler->deadstudentsList = {"Cassia Wendt"};
  handler->currentRival = "Velisse Korunda";
  handler->gameMode = GameScript::GameMode::Yangire;
  ASSERT_TRUE(handler->StartNewGame("Yselde Dornquist"));
  GameScript* h = runUntilEntered();
  ASSERT_NE(h, nullptr);
  w.step(30);
  EXPECT_EQ(w.engine.activeScene().name(), "Game 1");
  EXPECT_EQ(h->sceneEntries, 1);
  EXPECT_EQ(h->enteredBy, "StartNewGame");
  EXPECT_EQ(h->playerName, "Yselde Dornquist");
  EXPECT_EQ(h->rampageDay, 3);
  EXPECT_EQ(h->deadStudents, (std::vector<std::string>{"Cassia Wendt"}));
  EXPECT_EQ(h->rivalNameAtStart, std::optional<std::string>("Velisse Korunda"));
  EXPECT_EQ(h->gameMode, GameScript::GameMode::Yangire);
  EXPECT_EQ(h->currentGamePlace, GameScript::CurrentPlace::School);
  ASSERT_TRUE(h->gameTimeScript.live());
  EXPECT_TRUE(h->gameTimeScript->IsStarted());
  EXPECT_EQ(h->gameTimeScript->worldTime, 800);
  EXPECT_FALSE(handler->IsLoading());
  // The handler came along.
  EXPECT_EQ(InfoHandlerScript::Singleton(w.engine), handler);
}

TEST_F(HandlerWorld, no_rival_is_passed_as_none) {
  for (const char* rival : {"", "Rudvik Paldrane"}) {
    handler->currentRival = rival;
    auto r = handler->CheckIfHasRival();
    EXPECT_EQ(r.has_value(), std::string(rival).size() > 0);
  }
}

TEST_F(HandlerWorld, a_missing_reputation_record_reads_as_zero) {
  handler->reputationData.reset();
  EXPECT_EQ(handler->CurrentReputation(), 0);
  EXPECT_EQ(handler->DynamicReputation(), 0);
  handler->reputationData = std::make_shared<ReputationData>(ReputationData{-40, 15});
  EXPECT_EQ(handler->CurrentReputation(), -40);
  EXPECT_EQ(handler->DynamicReputation(), 15);
  handler->ClearValues();
  EXPECT_EQ(handler->CurrentReputation(), 0);
}

TEST_F(HandlerWorld, a_second_load_while_one_is_in_flight_is_ignored) {
  auto loadsBefore = w.engine.sceneLoadCount();
  ASSERT_TRUE(handler->StartNewGame("Lirette Quenby"));
  EXPECT_FALSE(handler->StartNewGame("Lirette Quenby"));
  EXPECT_FALSE(handler->LoadGirlRoomScene("Lirette Quenby", false));
  EXPECT_FALSE(handler->LoadMenuScene());
  EXPECT_FALSE(handler->LoadGame("slot"));
  GameScript* h = runUntilEntered();
  ASSERT_NE(h, nullptr);
  w.step(60);
  EXPECT_EQ(h->sceneEntries, 1);
  EXPECT_EQ(w.engine.sceneLoadCount(), loadsBefore + 1);
  // Once it is done, the next change is taken again.
  EXPECT_TRUE(handler->LoadTownScene("Lirette Quenby"));
}

TEST_F(HandlerWorld, only_the_school_day_menu_and_town_cutscene_loaders_reset_the_time_scale) {
  struct Case { const char* loader; bool resets; };
  const Case cases[] = {{"StartNewGame", true}, {"LoadMenuScene", true}, {"StartTownCutsceneSecondRival", true},
                        {"LoadTownScene", false}, {"LoadLibraryScene", false},
                        // The slot holds no save: the load goes back to the menu, which resets it.
                        {"LoadGame", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loader);
    w.engine.setTimeScale(0.5f);
    std::string name = c.loader;
    bool started = name == "StartNewGame"                   ? handler->StartNewGame("Lirette Quenby")
                   : name == "LoadMenuScene"                ? handler->LoadMenuScene()
                   : name == "StartTownCutsceneSecondRival" ? handler->StartTownCutsceneSecondRival()
                   : name == "LoadTownScene"                ? handler->LoadTownScene("Lirette Quenby")
                   : name == "LoadLibraryScene"             ? handler->LoadLibraryScene()
                                                            : handler->LoadGame("slot");
    ASSERT_TRUE(started);
    for (int i = 0; i < 300 && handler->IsLoading(); ++i) w.step();
    w.step(2);
    ASSERT_FALSE(handler->IsLoading());
    EXPECT_EQ(w.engine.timeScale(), c.resets ? 1.0f : 0.5f);
  }
  EXPECT_EQ(libraryGraphics, 1);
}

TEST_F(HandlerWorld, saved_school_day_waits_a_second_before_and_a_tenth_after_the_load) {
  const double dt = 1.0 / 32.0;  // exact in binary, so the waits end on known frames
  auto loadsBefore = w.engine.sceneLoadCount();
  ASSERT_TRUE(handler->LoadGame("slot7"));
  EXPECT_EQ(overlayUnderCanvas(), nullptr);
  int frames = 0;
  while (w.engine.sceneLoadCount() == loadsBefore && frames < 200) {
    w.engine.step(dt);
    frames++;
    if (frames * dt < 1.0) {
      EXPECT_EQ(overlayUnderCanvas(), nullptr) << "frame " << frames;
    }
  }
  EXPECT_GE(frames * dt, 1.0);
  EXPECT_LE(frames * dt, 1.0 + 4 * dt);
  int after = 0;
  GameScript* h = nullptr;
  while (after < 100) {
    w.engine.step(dt);
    after++;
    h = hub();
    if (h && h->sceneEntries > 0) break;
  }
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->enteredBy, "LoadGame");
  EXPECT_GE(after * dt, 0.1);
  EXPECT_LE(after * dt, 0.1 + 3 * dt);
}

TEST_F(HandlerWorld, clear_values_empties_the_run_but_keeps_place_mode_and_settings) {
  handler->currentCharactersName = "Mirel Castwell";
  handler->currentRival = "Velisse Korunda";
  handler->reputationData = std::make_shared<ReputationData>(ReputationData{40, 12});
  handler->mindControlledCharacterInfo = {true, "Ondine Marrow", nullptr};
  handler->controlledPuppetCharacterInfo = {true, "Pell Sturrock", nullptr};
  handler->headAccessory = "Accessories/Bow";
  handler->faceAccessory = "Accessories/Glasses";
  handler->ingameMoney = 55;
  handler->dayCount = 7;
  handler->notKillingRivalStreak = 2;
  handler->KillingRivalStreak = 1;
  handler->wasRivalKilled = true;
  handler->senpaiEndingBroken = true;
  handler->noticedBySenpai = true;
  handler->thisDaydeadStudentsCount = 3;
  handler->neededHelp = GameScript::NeededHelp::LoveLetter;
  handler->kidnappedCharacter = "Wenna Ostrav";
  handler->senpaiAttractionLevel = 4;
  handler->deadstudentsList = {"A"};
  handler->completedTasks = {"B"};
  handler->relationshipDatas = {{"C", 1}};
  handler->currentPlace = GameScript::CurrentPlace::HouseEvening;
  handler->gameMode = GameScript::GameMode::Yangire;
  handler->outlineSettings.outlinesEnabledInGameScene = true;
  handler->globalSettings.m_graphicsSettings[GlobalSettings::kOutlinesIndex].toggleBool = false;

  handler->ClearValues();

  EXPECT_TRUE(handler->currentCharactersName.empty());
  EXPECT_FALSE(handler->CheckIfHasRival());
  EXPECT_EQ(handler->reputationData, nullptr);
  EXPECT_FALSE(handler->mindControlledCharacterInfo.doesExist);
  EXPECT_TRUE(handler->mindControlledCharacterInfo.characterName.empty());
  EXPECT_FALSE(handler->controlledPuppetCharacterInfo.doesExist);
  EXPECT_TRUE(handler->headAccessory.empty() && handler->faceAccessory.empty());
  EXPECT_EQ(handler->ingameMoney + handler->dayCount + handler->notKillingRivalStreak + handler->KillingRivalStreak +
                handler->thisDaydeadStudentsCount,
            0);
  EXPECT_FALSE(handler->wasRivalKilled || handler->senpaiEndingBroken || handler->noticedBySenpai);
  EXPECT_EQ(handler->neededHelp, GameScript::NeededHelp::Nothing);
  EXPECT_EQ(handler->kidnappedCharacter, "");
  EXPECT_EQ(handler->senpaiAttractionLevel, 1);
  EXPECT_TRUE(handler->deadstudentsList.empty() && handler->completedTasks.empty() && handler->relationshipDatas.empty());
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseEvening);
  EXPECT_EQ(handler->gameMode, GameScript::GameMode::Yangire);
  EXPECT_TRUE(handler->outlineSettings.outlinesEnabledInGameScene);
  EXPECT_FALSE(handler->AreOutlinesEnabled());
  EXPECT_EQ(handler->loadingScreen, "InformationHandler/LoadingScreen");
}

TEST_F(HandlerWorld, back_to_menu_clears_the_run_restores_time_and_shows_the_error_hint) {
  ASSERT_TRUE(handler->StartNewGame("Lirette Quenby"));
  ASSERT_NE(runUntilEntered(), nullptr);
  handler->dayCount = 4;
  handler->gameMode = GameScript::GameMode::Yangire;
  w.engine.setTimeScale(0);
  ASSERT_TRUE(handler->LoadMenuScene(true));
  EXPECT_EQ(handler->dayCount, 0);  // cleared before the loading picture goes up
  EXPECT_NE(overlayUnderCanvas(), nullptr);
  EXPECT_EQ(errorHints, 0);
  for (int i = 0; i < 50 && handler->IsLoading(); ++i) w.step();
  EXPECT_EQ(w.engine.activeScene().name(), "MainMenuAlt");
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  EXPECT_EQ(errorHints, 1);
  EXPECT_EQ(promptAsked, 1);
  EXPECT_EQ(handler->gameMode, GameScript::GameMode::Yangire);
  // The menu found the handler and made no second one.
  EXPECT_EQ(w.engine.findObjectsOfType<InfoHandlerScript>(true).size(), 1u);
  EXPECT_EQ(InfoHandlerScript::Singleton(w.engine), handler);
}

TEST_F(HandlerWorld, plain_return_to_the_menu_shows_no_hint) {
  ASSERT_TRUE(handler->LoadMenuScene());
  for (int i = 0; i < 50 && handler->IsLoading(); ++i) w.step();
  EXPECT_EQ(errorHints, 0);
  EXPECT_EQ(promptAsked, 1);
}

const char* kRoomSave = R"({"gameVersion":60,"charName":"Mirel Castwell","headAccessory":"Accessories/Bow","faceAccessory":"",
 "mindControlledCharInfo":{"doesExist":true,"characterName":"Ondine Marrow"},"reputationData":{"currentReputation":-20,"dynamicReputation":-5},
 "ingameMoney":35,"dayCount":4,"notKillingRivalStreak":1,"KillingRivalStreak":2,"countOfStudentsWhoDiedToday":2,
 "isRivalDead":false,"deadNPCS":["Cassia Wendt","Tamsin Leor"],"relationships":[{"npcName":"Wenna Ostrav","relationship":2}],
 "senpaiEndingBroken":true,"senpaiAttractionLevel":3,"isNoticedBySenpai":true,"rivalInfo":"Velisse Korunda",
 "kidnappedNPC":"Pell Sturrock","gameMode":1,"currentPlace":2,"completedTasks":["Corvin Pumble"]})";

TEST_F(HandlerWorld, home_save_refills_the_handler_and_loads_the_home_after_a_second) {
  writeSave("evening", kRoomSave);
  handler->deadstudentsList = {"Earlier"};
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("evening"));
  EXPECT_EQ(handler->currentCharactersName, "Mirel Castwell");
  EXPECT_EQ(handler->dayCount, 4);
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseEvening);
  EXPECT_EQ(handler->gameMode, GameScript::GameMode::Yangire);
  EXPECT_EQ(handler->ingameMoney, 35);
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"Earlier", "Cassia Wendt", "Tamsin Leor"}));
  EXPECT_EQ(handler->currentRival, "Velisse Korunda");
  EXPECT_EQ(handler->kidnappedCharacter, "Pell Sturrock");
  EXPECT_TRUE(handler->mindControlledCharacterInfo.doesExist);
  EXPECT_EQ(handler->mindControlledCharacterInfo.characterName, "Ondine Marrow");
  EXPECT_EQ(handler->mindControlledCharacterInfo.characterInformation, nullptr);
  EXPECT_EQ(handler->thisDaydeadStudentsCount, 2);
  EXPECT_EQ(handler->senpaiAttractionLevel, 3);
  EXPECT_TRUE(handler->senpaiEndingBroken && handler->noticedBySenpai);
  EXPECT_EQ(handler->relationshipDatas, (std::vector<RelationshipData>{{"Wenna Ostrav", 2}}));
  ASSERT_NE(handler->reputationData, nullptr);
  EXPECT_EQ(*handler->reputationData, (ReputationData{-20, -5}));
  // The home load itself starts after a second; the change counts as under way meanwhile.
  EXPECT_TRUE(handler->IsLoading());
  w.engine.stepFrames(50, 1.0 / 60.0);
  EXPECT_EQ(w.engine.activeScene().name(), "MainMenuAlt");
  GameScript* h = runUntilEntered();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(w.engine.activeScene().name(), "GirlRoom");
  EXPECT_EQ(h->enteredBy, "LoadGirlRoomScene");
  EXPECT_EQ(h->rampageDay, 4);
  EXPECT_EQ(errorHints, 0);
}

// Two resumes started together (a double click on the slot) leave the run's lists as one
// resume would, and so does any loader asked for while the resume waits.
TEST_F(HandlerWorld, a_home_save_resumed_while_a_resume_is_under_way_is_ignored) {
  writeSave("evening", kRoomSave);
  handler->deadstudentsList = {"Earlier"};
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("evening"));
  {
    hvtest::LogCounter warnings(hv::LogLevel::Warning);
    auto second = handler->startRoutine(handler->LoadDataFromJSONGirlRoom("evening"));
    EXPECT_TRUE(second.finished());
    EXPECT_GE(warnings.count, 1);
  }
  w.step(30);
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("evening"));
  EXPECT_FALSE(handler->StartNewGame("Lirette Quenby"));
  EXPECT_EQ(handler->deadstudentsList, (std::vector<std::string>{"Earlier", "Cassia Wendt", "Tamsin Leor"}));
  EXPECT_EQ(handler->relationshipDatas, (std::vector<RelationshipData>{{"Wenna Ostrav", 2}}));
  EXPECT_EQ(handler->completedTasks, (std::vector<std::string>{"Corvin Pumble"}));
  GameScript* h = runUntilEntered();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(w.engine.activeScene().name(), "GirlRoom");
  EXPECT_EQ(h->sceneEntries, 1);
  EXPECT_EQ(errorHints, 0);
  // Once home, a resume is taken again.
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("evening"));
  // A name already on the run's dead list stays there once.
  EXPECT_EQ(handler->deadstudentsList.size(), 3u);
}

TEST_F(HandlerWorld, home_save_of_day_0_resumes_the_prologue_in_the_morning) {
  std::string save = kRoomSave;
  save.replace(save.find("\"dayCount\":4"), 12, "\"dayCount\":0");
  writeSave("prologue", save);
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("prologue"));
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(runUntilEntered(), nullptr);
  // The first-day flag set the morning before the scene loaded.
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseMorning);
}

TEST_F(HandlerWorld, home_save_with_a_dead_rival_keeps_the_earlier_rival) {
  std::string save = kRoomSave;
  save.replace(save.find("\"isRivalDead\":false"), 19, "\"isRivalDead\":true ");
  writeSave("dead", save);
  handler->ClearValues();
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("dead"));
  EXPECT_TRUE(handler->wasRivalKilled);
  EXPECT_FALSE(handler->CheckIfHasRival());
}

TEST_F(HandlerWorld, unreadable_home_saves_show_the_error_hint_and_change_nothing) {
  std::string old = kRoomSave;
  old.replace(old.find("\"gameVersion\":60"), 16, "\"gameVersion\":59");
  std::string wrongType = kRoomSave;
  wrongType.replace(wrongType.find("\"dayCount\":4"), 12, "\"dayCount\":\"4\"");
  std::string badPlace = kRoomSave;
  badPlace.replace(badPlace.find("\"currentPlace\":2"), 16, "\"currentPlace\":7");
  writeSave("old", old);
  writeSave("corrupt", "{\"gameVersion\":60, \"dayCount\":");
  writeSave("wrongtype", wrongType);
  writeSave("badplace", badPlace);
  writeSave("empty", "");
  handler->currentCharactersName = "Lirette Quenby";
  handler->dayCount = 9;
  int expectedHints = 0;
  for (const char* slot : {"missing", "old", "corrupt", "wrongtype", "badplace", "empty", "../escape", ""}) {
    SCOPED_TRACE(slot);
    hvtest::LogCounter errors(hv::LogLevel::Error);
    auto r = handler->startRoutine(handler->LoadDataFromJSONGirlRoom(slot));
    EXPECT_TRUE(r.finished());
    EXPECT_EQ(errorHints, ++expectedHints);
    EXPECT_GE(errors.count, 1);
    EXPECT_EQ(handler->currentCharactersName, "Lirette Quenby");
    EXPECT_EQ(handler->dayCount, 9);
    w.step(80);
    EXPECT_EQ(w.engine.activeScene().name(), "MainMenuAlt");
  }
  // The menu still changes scenes afterwards.
  EXPECT_TRUE(handler->LoadTownScene("Lirette Quenby"));
  ASSERT_NE(runUntilEntered(), nullptr);
  EXPECT_EQ(w.engine.activeScene().name(), "TownScene");
}

TEST(InfoHandlerScript, starts_ads_once_and_is_kept_across_scenes) {
  hvtest::TestWorld local("handler-start");
  struct Starts : Ads {
    int started = 0;
    void startAdInitialization() override { started++; }
  };
  auto ads = hvtest::record<Starts>(GameServices::of(local.engine).ads);
  ASSERT_TRUE(local.engine.loadScene("MainMenuAlt"));
  local.step();
  auto* h = InfoHandlerScript::Singleton(local.engine);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(&h->gameObject(), local.engine.find("InformationHandler"));
  ASSERT_TRUE(local.engine.loadScene("MainMenuAlt"));
  local.step(3);
  EXPECT_EQ(InfoHandlerScript::Singleton(local.engine), h);
  EXPECT_EQ(ads->started, 1);
}

}  // namespace

namespace {

TEST(InfoHandlerScript, markers_keep_their_objects_across_scene_loads) {
  hvtest::TestWorld w("markers");
  ASSERT_TRUE(w.engine.loadScene("LibraryScene"));
  auto* kept = w.make("Music");
  kept->addComponent<DontDestroyScript>();
  auto* ui = w.make("LoadingCanvas");
  ui->addComponent<LoadingUi>();
  auto* plain = w.make("Plain");
  hv::Ref<hv::GameObject> k = kept->ref(), u = ui->ref(), p = plain->ref();
  ASSERT_TRUE(w.engine.loadScene("TownSceneCutscene"));
  EXPECT_TRUE(k.alive());
  EXPECT_TRUE(u.alive());
  EXPECT_FALSE(p.alive());
}

TEST(InfoHandlerScript, cursed_prisoner_and_puppet_records_take_the_definitions_name) {
  hvtest::TestWorld w("cursed");
  auto* h = w.make("InformationHandler")->addComponent<InfoHandlerScript>();
  auto def = std::make_shared<NPCScript>();
  def->npcName = "Ondine Marrow";
  h->PlayAsCursedPrisoner(def);
  EXPECT_TRUE(h->mindControlledCharacterInfo.doesExist);
  EXPECT_EQ(h->mindControlledCharacterInfo.characterName, "Ondine Marrow");
  EXPECT_EQ(h->mindControlledCharacterInfo.characterInformation, def);
  h->AddCursedPuppet(def);
  EXPECT_TRUE(h->controlledPuppetCharacterInfo.doesExist);
  EXPECT_EQ(h->controlledPuppetCharacterInfo.characterName, "Ondine Marrow");
  h->PlayAsCursedPrisoner(nullptr);
  EXPECT_EQ(h->mindControlledCharacterInfo.characterName, "Ondine Marrow");
}

}  // namespace
