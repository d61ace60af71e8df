// The home and the town as the run meets them: their entries, the prologue's two ways out, the
// bed, the book, the cursed prisoner, one change of scene or day per request, and the save
// made at home reopening it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "npc/ListOfNPCs.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Localization.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "support/TestWorld.h"

namespace {

constexpr const char* kPlayer = "Lirette Quenby";

// Starts each test in the menu scene with a named player. The handler is fetched once and used
// across later scene changes, so the tests rely on it outliving them; the hub belongs to a scene
// and is looked up afresh through hub().
struct HomeDays : ::testing::Test {
  hvtest::TestWorld w{"home-days"};
  InfoHandlerScript* handler = nullptr;

  void SetUp() override {
    ASSERT_TRUE(w.engine.loadScene(InfoHandlerScript::kMenuScene));
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    handler->currentCharactersName = kPlayer;
    w.step();
  }

  GameScript* hub() { return GameScript::Singleton(w.engine); }
  // Steps until a hub of `scene` was entered (or the frames run out).
  GameScript* runUntilEntered(const std::string& scene, int frames = 400) {
    // Steps before looking, so a request made just before the call gets at least one frame. The
    // scene name alone is not enough: its hub must also have counted an entry. If the wanted scene
    // is already active and entered, this returns after one step; callers must check for null.
    for (int i = 0; i < frames; ++i) {
      w.step();
      GameScript* h = hub();
      if (h && h->sceneEntries > 0 && w.engine.activeScene().name() == scene) return h;
    }
    return nullptr;
  }
  // The load call takes neither day nor place, so both go onto the handler first. Null means
  // either that the load was refused or that the home was not entered within the frame limit.
  GameScript* enterHome(int day, GameScript::CurrentPlace place, bool firstDay = false) {
    handler->dayCount = day;
    handler->currentPlace = place;
    if (!handler->LoadGirlRoomScene(kPlayer, firstDay)) return nullptr;
    return runUntilEntered(InfoHandlerScript::kHomeScene);
  }
  // The cast truncates, so the added half rounds to the nearest frame: a quotient of 94.9999 gives
  // 95 steps instead of 94.
  void seconds(double s) { w.step(static_cast<int>(s / hvtest::TestWorld::kDt + 0.5)); }
  std::string objectives(const std::string& key) { return w.engine.localization().get("Objectives", key); }
  // Returns the first student of that gender in the current scene's list, skipping entries without
  // an NPC, or null if there is none. Needs a scene that has a hub.
  std::shared_ptr<const NPCScript> student(NPCScript::Gender g) {
    for (const StudentInformation& s : hub()->studentInformation)
      if (s.NPC && s.NPC->gender == g) return s.NPC;
    return nullptr;
  }
};

// ---- the entries ------------------------------------------------------------------------------

TEST_F(HomeDays, each_entry_sets_the_place_objective_banner_and_visuals_of_its_half_of_the_day) {
  using Place = GameScript::CurrentPlace;
  // One entry and what it must lead to. The place is both input and expectation: it is set on the
  // handler and must come back from the hub.
  struct Row {
    const char* name;
    std::string scene;
    bool firstDay;
    int day;
    Place place;
    bool prisoner;
    const char* objective;  // empty: the town sets none
    const char* banner;
    bool schoolButton;
    bool dayVisuals;
    float sanityAfter;
  };
  // The banner number is the day plus 11, and the weekday counts from Sunday at day 0: day 3 gives
  // Wednesday/14 and day 4 gives Thursday/15.
  const Row rows[] = {
      {"the first day", InfoHandlerScript::kHomeScene, true, 0, Place::HouseMorning, false, "GoToKitchen", "Sunday/11", true, true, 100},
      {"a later morning", InfoHandlerScript::kHomeScene, false, 3, Place::HouseMorning, false, "GoToSchool", "Wednesday/14", true, true, 100},
      {"a later evening", InfoHandlerScript::kHomeScene, false, 3, Place::HouseEvening, false, "GoSleep", "Wednesday/14", false, false, 100},
      {"the town at night, as the prisoner", InfoHandlerScript::kTownScene, false, 4, Place::HouseEvening, true, "", "Thursday/15", true, false, 40},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    handler->dayCount = r.day;
    handler->currentPlace = r.place;
    handler->ingameMoney = 5;
    // Rewritten for each row, because the handler is shared by the whole loop and would otherwise
    // keep the previous row's state.
    handler->mindControlledCharacterInfo = MindControlledCharacterInfo(r.prisoner, r.prisoner ? "Ilvar Nemby" : "", nullptr);
    ASSERT_TRUE(w.engine.loadScene(r.scene));
    GameScript* h = hub();
    ASSERT_NE(h, nullptr);
    ThirdPersonCam* controller = h->playerscript.live();
    ASSERT_NE(controller, nullptr) << "the scene has no player";
    // A value below full, so the result tells the cases apart: 100 afterwards means the entry
    // restored sanity, 40 means it left it alone.
    controller->SetSanity(40);
    // The hub's entry method is called directly, with the day passed in, so a row needs no loading
    // wait. The town gets the name of whoever is being played, the home the player's own.
    if (r.scene == InfoHandlerScript::kTownScene)
      h->LoadTownScene(r.prisoner ? "Ilvar Nemby" : kPlayer, r.day);
    else
      h->LoadGirlRoomScene(kPlayer, r.firstDay, r.day, std::nullopt);
    w.step();
    EXPECT_EQ(h->currentGamePlace, r.place);
    EXPECT_EQ(h->mainObjectiveKey, r.objective);
    EXPECT_EQ(h->bannerDayName + "/" + h->bannerDayNumber, r.banner);
    ASSERT_TRUE(h->startScreenAnimator.live());
    EXPECT_TRUE(h->startScreenAnimator->activeInHierarchy()) << "the day banner shows";
    EXPECT_EQ(h->startscreentext2->text(), h->LocString(h->bannerDayName));
    EXPECT_FLOAT_EQ(controller->Sanity(), r.sanityAfter);
    if (r.scene == InfoHandlerScript::kTownScene) {
      EXPECT_EQ(h->currentBalanceInPhone->text(), "5 $");
      EXPECT_EQ(h->currentBalanceInStore->text(), "5 $");
      ASSERT_TRUE(h->cafeEntranceTrigger.get());
      EXPECT_FALSE(h->cafeEntranceTrigger->activeSelf()) << "a played prisoner cannot enter the cafe";
    } else {
      ASSERT_TRUE(h->goToSchoolButton.live());
      EXPECT_EQ(h->goToSchoolButton->interactable(), r.schoolButton);
    }
    // Later entries are checked by flag and skybox. The first day is checked by its own staging
    // instead: the tracked NPC is the first student in the list, the school door is off and the
    // cups are out.
    if (!r.firstDay) {
      EXPECT_EQ(h->isDayTimeVisuals, r.dayVisuals);
      EXPECT_EQ(hv::RenderSettings::of(w.engine).skybox->name, r.dayVisuals ? "DaySkybox" : "NightSkybox");
    } else {
      EXPECT_TRUE(h->trackedNPC.live()) << "the guest waits in the kitchen";
      EXPECT_EQ(h->trackedNPC->npc, h->studentInformation[0].NPC);
      EXPECT_FALSE(h->goToSchoolDoor->activeSelf());
      EXPECT_TRUE(h->firstDayCups->activeSelf());
    }
  }
}

TEST_F(HomeDays, the_curse_quote_stays_on_the_tip_line_for_ten_seconds) {
  handler->dayCount = 2;
  handler->currentPlace = GameScript::CurrentPlace::HouseEvening;
  ASSERT_TRUE(w.engine.loadScene(InfoHandlerScript::kHomeScene));
  GameScript* h = hub();
  // The last argument is a localization key, not the text itself; the expected line is looked up
  // from the same key.
  h->LoadGirlRoomScene(kPlayer, false, 2, "GuestStart");
  const std::string quote = h->LocString("GuestStart");
  // 9.9 seconds and then 0.2 more put the two checks on either side of the ten-second mark.
  seconds(9.9);
  EXPECT_EQ(h->tipText->text(), quote);
  seconds(0.2);
  EXPECT_EQ(h->tipText->text(), "");
  // The same key supplies the guest's line on the first day, but shown here as a quote it must not
  // start an ending.
  EXPECT_FALSE(h->homeEnding.has_value());
}

// ---- the prologue -----------------------------------------------------------------------------

TEST_F(HomeDays, killing_the_guest_with_a_weapon_in_hand_starts_the_first_school_day_in_yangire) {
  GameScript* h = enterHome(0, GameScript::CurrentPlace::HouseMorning, true);
  ASSERT_NE(h, nullptr);
  hv::Ref<Interactable> guest = h->trackedNPC;
  ASSERT_TRUE(guest.live());
  // Copied now because the guest belongs to the home scene, while the name is compared after the
  // school has been entered.
  const std::string guestName = guest->npc->npcName;
  // Dead before the player held a weapon: nothing happens until one is in hand.
  guest->isDead = true;
  // The flag is set and the hub is told by hand, standing in for a real kill.
  h->NPCDied(*guest);
  seconds(8);
  EXPECT_EQ(w.engine.activeScene().name(), InfoHandlerScript::kHomeScene);
  h->interactionScript->isHoldingAWeapon = true;
  // Gets 900 frames instead of the default 400, since the ending has to play out before the school
  // is loaded.
  GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene, 900);
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(school->enteredBy, "StartNewGame");
  EXPECT_EQ(school->sceneEntries, 1);
  EXPECT_EQ(handler->gameMode, GameScript::GameMode::Yangire);
  EXPECT_EQ(handler->dayCount, 1);
  // Counted rather than merely found, so a death recorded twice would fail.
  EXPECT_EQ(std::count(handler->deadstudentsList.begin(), handler->deadstudentsList.end(), guestName), 1);
}

TEST_F(HomeDays, walking_into_the_kitchen_unarmed_plays_the_cutscene_which_tells_its_lines_and_starts_the_first_school_day_in_yandere) {
  GameScript* h = enterHome(0, GameScript::CurrentPlace::HouseMorning, true);
  ASSERT_NE(h, nullptr);
  // Set to the opposite of the expected mode, so the Yandere result at the end has to come from
  // the ending itself.
  handler->gameMode = GameScript::GameMode::Yangire;
  // The player reaches the kitchen after the guest's line.
  seconds(4.5);
  ASSERT_EQ(h->tipText->text(), h->LocString("GuestStart"));
  hv::GameObject* kitchen = w.engine.find("Home/House/Kitchen/FirstDayTriggerPlace");
  ASSERT_NE(kitchen, nullptr);
  // The player is put straight onto the trigger place, and a few frames are run for the arrival to
  // be noticed.
  h->player->transform().setPosition(kitchen->transform().position());
  w.step(3);
  EXPECT_EQ(h->tipText->text(), "") << "walking into the kitchen unarmed starts the cutscene";
  // Four seconds in, the first line shows; six more, about ten after the trigger, and the second
  // has replaced it.
  seconds(4);
  EXPECT_EQ(h->tipText->text(), h->LocString("Cutscene1-1"));
  seconds(6);
  EXPECT_EQ(h->tipText->text(), h->LocString("Cutscene1-2"));
  GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene, 900);
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(handler->gameMode, GameScript::GameMode::Yandere);
  EXPECT_EQ(handler->dayCount, 1);
  // On this way out the guest is not recorded as dead, unlike in the armed one.
  EXPECT_TRUE(handler->deadstudentsList.empty());
}

// ---- days at home -------------------------------------------------------------------------------

TEST_F(HomeDays, sleeping_in_the_evening_gives_the_next_morning_its_banner_after_two_seconds_and_control_after_seven) {
  GameScript* h = enterHome(2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(h, nullptr);
  InteractionScript* hands = h->interactionScript.live();
  ASSERT_NE(hands, nullptr);
  seconds(5);
  h->OnSleepTrigger();
  // The day, place, button and objective change within the call itself; the banner and the visuals
  // follow later. Code that reads the hub during the change therefore sees the new day under the
  // old banner.
  EXPECT_EQ(h->currentGamePlace, GameScript::CurrentPlace::HouseMorning);
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseMorning);
  EXPECT_EQ(handler->dayCount, 3);
  EXPECT_FALSE(hands->CanInteract);
  EXPECT_TRUE(h->goToSchoolButton->interactable());
  EXPECT_EQ(h->mainObjectiveKey, "GoToSchool");
  EXPECT_TRUE(h->startScreenAnimator->activeSelf()) << "the day-change screen";
  // The waits add up to 1.9, 2.1, 6.9 and 7.1 seconds after the bed, which brackets the banner
  // change at two seconds and the return of control at seven.
  seconds(1.9);
  EXPECT_EQ(h->bannerDayName, "Tuesday");
  EXPECT_FALSE(h->isDayTimeVisuals);
  seconds(0.2);
  EXPECT_EQ(h->bannerDayName + "/" + h->bannerDayNumber, "Wednesday/14");
  EXPECT_TRUE(h->isDayTimeVisuals);
  seconds(4.8);
  EXPECT_FALSE(hands->CanInteract);
  seconds(0.2);
  EXPECT_TRUE(hands->CanInteract);
}

TEST_F(HomeDays, the_book_twice_from_an_evening_gives_the_next_morning_then_that_evening) {
  GameScript* h = enterHome(2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(h, nullptr);
  // Going down first makes the later position check meaningful: the book has to move the player
  // back to the house.
  h->EnterBasement();
  // From an evening the book moves on to the next day's morning, so day 2 becomes day 3; from a
  // morning it moves to the evening of the same day, so day 3 stays.
  h->OnBookUsed();
  EXPECT_EQ(handler->dayCount, 3);
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseMorning);
  EXPECT_TRUE(h->goToSchoolButton->interactable());
  seconds(2.1);
  EXPECT_LT(hv::Vec3::distance(h->player->transform().position(), h->housePlayerPlace->transform().position()), 0.01f)
      << "the player is back up from the basement";
  // Brings the total to 7.1 seconds. The second use has to wait until control is back, since a
  // request made during a running change is dropped.
  seconds(5);
  ASSERT_TRUE(h->interactionScript->CanInteract);
  h->OnBookUsed();
  EXPECT_EQ(handler->dayCount, 3);
  EXPECT_EQ(h->currentGamePlace, GameScript::CurrentPlace::HouseEvening);
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseEvening);
  EXPECT_FALSE(h->goToSchoolButton->interactable());
  seconds(7.1);
  EXPECT_FALSE(h->isDayTimeVisuals);
  EXPECT_EQ(h->mainObjectiveKey, "GoSleep");
}

TEST_F(HomeDays, taking_over_a_male_prisoner_turns_the_run_yangire_and_a_female_keeps_the_mode) {
  for (NPCScript::Gender gender : {NPCScript::Gender::Male, NPCScript::Gender::Female}) {
    SCOPED_TRACE(gender == NPCScript::Gender::Male ? "male" : "female");
    // Both passes share the handler, and the male one leaves it in Yangire, so the mode and the
    // prisoner are reset before the home is entered again.
    handler->gameMode = GameScript::GameMode::Yandere;
    handler->mindControlledCharacterInfo = {};
    GameScript* h = enterHome(2, GameScript::CurrentPlace::HouseMorning);
    ASSERT_NE(h, nullptr);
    auto prisoner = student(gender);
    ASSERT_NE(prisoner, nullptr);
    // A finished task is planted so that the takeover has something to clear.
    handler->completedTasks = {"Corvin Pumble"};
    // The handler must be told first: the hub's call takes no argument and finds the new character
    // through the handler.
    handler->PlayAsCursedPrisoner(prisoner);
    h->PlayAsCursedPrisoner();
    EXPECT_EQ(h->playerName, prisoner->npcName);
    EXPECT_EQ(handler->gameMode, gender == NPCScript::Gender::Male ? GameScript::GameMode::Yangire : GameScript::GameMode::Yandere);
    EXPECT_TRUE(handler->completedTasks.empty());
    // The player whose place is taken counts as dead from then on.
    EXPECT_NE(std::find(handler->deadstudentsList.begin(), handler->deadstudentsList.end(), kPlayer), handler->deadstudentsList.end());
    GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene, 900);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(handler->dayCount, 2) << "from the morning it is the same day";
    // Without this the second pass would find the player's name left over from the first.
    handler->deadstudentsList.clear();
  }
}

TEST_F(HomeDays, a_second_prisoner_taken_over_records_the_first_prisoner_as_dead) {
  // The students are read from the hub of a loaded scene, so the home is opened before any can be
  // picked.
  ASSERT_TRUE(w.engine.loadScene(InfoHandlerScript::kHomeScene));
  auto first = student(NPCScript::Gender::Female);
  std::shared_ptr<const NPCScript> second;
  // Runs through the whole list, so the last female other than the first prisoner is taken.
  for (const StudentInformation& s : hub()->studentInformation)
    if (s.NPC && s.NPC != first && s.NPC->gender == NPCScript::Gender::Female) second = s.NPC;
  ASSERT_TRUE(first && second);
  handler->PlayAsCursedPrisoner(first);
  handler->dayCount = 3;
  handler->currentPlace = GameScript::CurrentPlace::HouseEvening;
  GameScript* h = hub();
  // The home is entered as the first prisoner, which gives the hub that name as the
  // mind-controlled character; the second takeover needs it to know who is being left behind.
  h->LoadGirlRoomScene(first->npcName, false, 3, std::nullopt);
  ASSERT_EQ(h->mindControlledCharacterName, first->npcName);
  handler->PlayAsCursedPrisoner(second);
  h->PlayAsCursedPrisoner();
  // Compared as a whole list: the prisoner being left is the only name added, and the original
  // player does not appear in it.
  EXPECT_EQ(h->deadStudents, std::vector<std::string>{first->npcName});
  EXPECT_EQ(h->playerName, second->npcName);
  GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene, 900);
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(handler->dayCount, 4) << "from the evening it counts as the next day";
}

// A second press of the bed, the book, an exit or the prisoner panel while the first runs is
// the same request; once the day change has given the player back, the bed works again.
TEST_F(HomeDays, a_double_press_changes_the_day_or_the_scene_once) {
  GameScript* h = enterHome(2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(h, nullptr);
  // The first call starts the change and the next two fall inside it. Day 2 must become 3 and not
  // 4, and the place must stay morning, because an accepted book would have turned it back to
  // evening.
  h->OnSleepTrigger();
  h->OnSleepTrigger();
  h->OnBookUsed();
  EXPECT_EQ(handler->dayCount, 3);
  EXPECT_EQ(handler->currentPlace, GameScript::CurrentPlace::HouseMorning);
  seconds(7.1);
  // The place is held by both the handler and the hub, so both are put back to evening for the bed
  // to see another night.
  handler->currentPlace = GameScript::CurrentPlace::HouseEvening;
  h->currentGamePlace = GameScript::CurrentPlace::HouseEvening;
  h->OnSleepTrigger();
  EXPECT_EQ(handler->dayCount, 4) << "a night after the first is a night again";
  seconds(7.1);

  auto prisoner = student(NPCScript::Gender::Female);
  handler->PlayAsCursedPrisoner(prisoner);
  // The second night ended in a morning. With the hub back at evening, the takeover counts as the
  // next day, so day 4 becomes 5 at the school.
  h->currentGamePlace = GameScript::CurrentPlace::HouseEvening;
  h->PlayAsCursedPrisoner();
  h->PlayAsCursedPrisoner();
  // Neither exit may replace the running takeover or add to it: the school must be entered once,
  // as the prisoner, and the town not at all.
  h->GoToSchool();
  h->GoToTown();
  EXPECT_EQ(std::count(h->deadStudents.begin(), h->deadStudents.end(), kPlayer), 1);
  GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene, 900);
  ASSERT_NE(school, nullptr);
  EXPECT_EQ(school->sceneEntries, 1);
  EXPECT_EQ(school->playerName, prisoner->npcName);
  EXPECT_EQ(handler->dayCount, 5);
}

// The cat waits on its place in the bedroom; the home's player pets it with the interaction key.
TEST_F(HomeDays, the_homes_player_pets_the_cat_by_holding_the_interaction_key) {
  // Counts through a reference, so the counter must outlive any call made to this port.
  struct Petting : Achievements {
    int& count;
    explicit Petting(int& c) : count(c) {}
    void onPettingCat() override { count++; }
  };
  int petted = 0;
  GameServices::of(w.engine).achievements = std::make_shared<Petting>(petted);
  GameScript* h = enterHome(2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(h, nullptr);
  hv::GameObject* cat = w.engine.find("Cat");
  ASSERT_NE(cat, nullptr);
  const hv::Vec3 at = cat->transform().position();
  // One unit to the cat's negative x side and facing along positive x, which puts the cat straight
  // ahead.
  h->player->transform().setPosition({at.x - 1.0f, at.y, at.z});
  h->player->transform().setRotation(hv::Quat::lookRotation({1, 0, 0}));
  w.step(5);
  // Checked before the key goes down, so a failure here points to placement and not to the
  // petting.
  ASSERT_EQ(h->interactionScript->ClosestInteractableTransform(), cat);
  hv::InputDevices& keys = w.engine.system<hv::InputSystem>()->devices();
  // The key is held for 1.5 seconds and then released, with two more frames to settle; one hold
  // must count as one petting.
  keys.setKey(hv::Key::Q, true);
  seconds(1.5);
  keys.setKey(hv::Key::Q, false);
  w.step(2);
  EXPECT_EQ(petted, 1);
}

// ---- the save made at home ----------------------------------------------------------------------

TEST_F(HomeDays, a_save_made_at_home_in_the_evening_reopens_the_home_in_the_evening_of_that_day) {
  GameScript* h = enterHome(2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(h, nullptr);
  // Values that a cleared run would not have, so finding them again at the end shows they were
  // restored.
  handler->ingameMoney = 35;
  handler->notKillingRivalStreak = 1;
  handler->currentRival = "Velisse Korunda";
  handler->deadstudentsList = {"Cassia Wendt"};
  h->SaveInARoom("Evening2");
  // Saving runs over several frames. The loop gives up after 400, and the outcome is then checked
  // separately.
  for (int i = 0; i < 400 && h->isSaving; ++i) w.step();
  ASSERT_EQ(h->lastSaveOutcome, GameScript::SaveOutcome::Saved);

  ASSERT_TRUE(handler->LoadMenuScene());
  // Waits for both conditions, because the menu being active does not by itself mean that the
  // handler has finished loading.
  for (int i = 0; i < 100 && (handler->IsLoading() || w.engine.activeScene().name() != InfoHandlerScript::kMenuScene); ++i) w.step();
  // Makes sure the old run is gone from the handler, so what is checked below must come from the
  // save.
  ASSERT_EQ(handler->dayCount, 0) << "the menu cleared the run";
  // The load is a routine that the handler runs while frames are stepped, so its result is awaited
  // through the home's entry.
  handler->startRoutine(handler->LoadDataFromJSONGirlRoom("Evening2"));
  GameScript* home = runUntilEntered(InfoHandlerScript::kHomeScene);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->currentGamePlace, GameScript::CurrentPlace::HouseEvening);
  EXPECT_EQ(home->rampageDay, 2);
  EXPECT_EQ(home->mainObjectiveKey, "GoSleep");
  // Day 2 again by the same count: the second day after Sunday, and 2 plus 11.
  EXPECT_EQ(home->bannerDayName + "/" + home->bannerDayNumber, "Tuesday/13");
  EXPECT_TRUE(home->player.live() && home->playerscript.live()) << "the home has its player";
  EXPECT_EQ(home->playerName, kPlayer);
  EXPECT_EQ(handler->ingameMoney, 35);
  EXPECT_EQ(handler->notKillingRivalStreak, 1);
  EXPECT_EQ(handler->currentRival, "Velisse Korunda");
  EXPECT_EQ(handler->deadstudentsList, std::vector<std::string>{"Cassia Wendt"});
}

}  // namespace
