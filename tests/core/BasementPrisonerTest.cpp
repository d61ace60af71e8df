// The prisoner in the basement as the player meets it: seated from the run's record, its panel
// offering the curse book to a prisoner the curse takes, each use passing half a day, and at the
// full curse the two choices that take the run on with the prisoner.
#include <gtest/gtest.h>

#include <string>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InfoHandlerScript.h"
#include "core/KidnappedNPCsScript.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "player/InteractionScript.h"
#include "player/PlayerInventory.h"
#include "support/RecordingServices.h"
#include "support/TestWorld.h"

namespace {

constexpr const char* kPlayer = "Lirette Quenby";
constexpr const char* kCursable = "Nessaly Ferrow";  // a student (id 47)

struct GrantedAchievements : Achievements {
  std::vector<int> granted;
  void addAchievement(int id) override { granted.push_back(id); }
};

// The menu scene is loaded first because the handler comes up with it. The handler then outlives
// the scene changes, and writing to its fields is how a test prepares the run that the next scene
// is built from.
struct BasementPrisoner : ::testing::Test {
  hvtest::TestWorld w{"basement-prisoner"};
  InfoHandlerScript* handler = nullptr;

  void SetUp() override {
    ASSERT_TRUE(w.engine.loadScene(InfoHandlerScript::kMenuScene));
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    handler->currentCharactersName = kPlayer;
    w.step();
  }

  GameScript* hub() { return GameScript::Singleton(w.engine); }
  // Steps until a hub of `scene` newer than the one in place now was entered.
  GameScript* runUntilEntered(const std::string& scene, int frames = 900) {
    // A Ref goes dead when its hub is destroyed, so the wait cannot end on the hub being left. If
    // there was no hub, it is dead from the start and the first one entered counts.
    hv::Ref<GameScript> before(hub());
    for (int i = 0; i < frames; ++i) {
      w.step();
      GameScript* h = hub();
      if (h && !before.alive() && h->sceneEntries > 0 && w.engine.activeScene().name() == scene) return h;
    }
    return nullptr;
  }
  // The home of `day` with `prisoner` recorded in the basement.
  KidnappedNPCsScript* enterHomeWith(const std::string& prisoner, int day, GameScript::CurrentPlace place) {
    // The record has to be complete before the load, since the home seats its prisoner from it
    // while coming up. A refused load or 400 frames without the home gives null, so callers check
    // before use.
    handler->dayCount = day;
    handler->currentPlace = place;
    handler->kidnappedCharacter = prisoner;
    if (!handler->LoadGirlRoomScene(kPlayer, false)) return nullptr;
    if (!runUntilEntered(InfoHandlerScript::kHomeScene, 400)) return nullptr;
    return w.engine.findObjectOfType<KidnappedNPCsScript>(true);
  }
  void giveBook(KidnappedNPCsScript& k) { PlayerInventory::Singleton(w.engine)->AddItem(k.maindokontororuItemScript); }
  // Adding 0.5 before the cast rounds to the nearest step; plain truncation could lose one when
  // the division lands just below a whole number. With steps of 1/60 s, 7.1 seconds is 426.
  void seconds(double s) { w.step(static_cast<int>(s / hvtest::TestWorld::kDt + 0.5)); }
  // A dead reference counts as hidden. activeSelf is the object's own switch, so a button can
  // count as shown while its panel is closed.
  static bool shown(const hv::Ref<hv::GameObject>& g) { return g.live() && g->activeSelf(); }
};

TEST_F(BasementPrisoner, the_panel_offers_the_book_only_to_a_prisoner_the_curse_takes) {
  struct Row {
    const char* prisoner;
    bool cursable;
  };
  const Row rows[] = {{kCursable, true},
                      {"Hollis Varnadine", false},  // male
                      {"Maelis Orrin", false},      // id 36
                      {"Ondine Marrow", false}};    // id 40
  for (const Row& row : rows) {
    SCOPED_TRACE(row.prisoner);
    KidnappedNPCsScript* k = enterHomeWith(row.prisoner, 2, GameScript::CurrentPlace::HouseEvening);
    ASSERT_NE(k, nullptr);
    ASSERT_TRUE(k->hasInstantiatedVictim);
    EXPECT_TRUE(k->objectCol->enabled()) << "a seated prisoner can be used";
    // The book is given in each row, so a missing button is down to the prisoner and not to the
    // items.
    giveBook(*k);
    k->OnInteraction();
    EXPECT_TRUE(k->IsPanelShown());
    EXPECT_EQ(shown(k->useBookButtonObject), row.cursable);
    EXPECT_EQ(shown(k->uncontrollableSignObject), !row.cursable);
    EXPECT_FALSE(shown(k->controlButtonObject));
    k->ClosePrisonerPanel();
    EXPECT_FALSE(k->IsPanelShown());
  }
}

TEST_F(BasementPrisoner, without_the_book_in_the_items_its_button_shows_but_cannot_be_pressed) {
  KidnappedNPCsScript* k = enterHomeWith(kCursable, 2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(k, nullptr);
  k->OnInteraction();
  EXPECT_TRUE(shown(k->useBookButtonObject));
  EXPECT_FALSE(k->useBookButton->interactable());
  EXPECT_FALSE(shown(k->maindokontororuObject));
  // Called past the disabled button: the method itself has to refuse without the book, leaving
  // level, day and time of day as they were.
  k->UseMaindokontororu();
  EXPECT_EQ(k->curseLevelInt, 0);
  EXPECT_EQ(handler->dayCount, 2);
  EXPECT_EQ(hub()->currentGamePlace, GameScript::CurrentPlace::HouseEvening);
}

// The book is kept: three uses from an evening give the next morning, its evening and the
// morning after, and the panel then holds only the two choices.
TEST_F(BasementPrisoner, three_uses_of_the_book_pass_three_half_days_and_bring_the_two_choices) {
  KidnappedNPCsScript* k = enterHomeWith(kCursable, 2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(k, nullptr);
  giveBook(*k);
  struct Step {
    int day;
    GameScript::CurrentPlace place;
    const char* level;
  };
  // A use in the evening leads to the next day's morning, one in the morning to the same day's
  // evening. From the evening of day 2 that gives 3 morning, 3 evening, 4 morning.
  const Step steps[] = {{3, GameScript::CurrentPlace::HouseMorning, "1/3"},
                        {3, GameScript::CurrentPlace::HouseEvening, "2/3"},
                        {4, GameScript::CurrentPlace::HouseMorning, "3/3"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.level);
    k->OnInteraction();
    ASSERT_TRUE(k->useBookButton->interactable());
    static_cast<hv::Button*>(k->useBookButton.live())->press();
    EXPECT_FALSE(k->IsPanelShown());
    EXPECT_EQ(handler->dayCount, step.day);
    EXPECT_EQ(handler->currentPlace, step.place);
    EXPECT_EQ(k->curseLevelText->text(), step.level);
    // Day, place and level have changed with the press itself, but the next round's OnInteraction
    // has to wait until the player can interact again, which is checked after these seconds.
    seconds(7.1);
    ASSERT_TRUE(hub()->interactionScript->CanInteract);
  }
  EXPECT_TRUE(PlayerInventory::Singleton(w.engine)->HasItem(k->maindokontororuItemScript->itemID));
  k->OnInteraction();
  EXPECT_FALSE(shown(k->useBookButtonObject));
  EXPECT_TRUE(shown(k->controlButtonObject));
  EXPECT_TRUE(shown(k->puppetButtonObject));
  // A fourth use, made directly since its button is hidden.
  k->UseMaindokontororu();
  EXPECT_EQ(k->curseLevelInt, 3) << "the curse stops at three";
}

// Playing as the prisoner cuts the run's ties: no prisoner, no relationships, reputation 0; with
// no rival chosen that day it earns achievement 8.
TEST_F(BasementPrisoner, playing_as_the_fully_cursed_prisoner_starts_a_school_day_as_her) {
  for (const char* rival : {"", "Velisse Korunda"}) {
    SCOPED_TRACE(*rival ? "with a rival" : "without a rival");
    // Both rounds run in one world, so what the first leaves behind is reset here: a new
    // achievement recorder, no controlled character, and a relationship and a reputation of 40 for
    // the press to wipe.
    auto achievements = hvtest::record<GrantedAchievements>(GameServices::of(w.engine).achievements);
    handler->mindControlledCharacterInfo = {};
    handler->currentRival = rival;
    handler->relationshipDatas = {RelationshipData{}};
    handler->reputationData = std::make_shared<ReputationData>();
    handler->reputationData->currentReputation = 40;
    KidnappedNPCsScript* k = enterHomeWith(kCursable, 2, GameScript::CurrentPlace::HouseEvening);
    ASSERT_NE(k, nullptr);
    // Sets the level straight to full; three uses of the book would have moved the day on from 2
    // as well, and the school day is expected to be day 3.
    k->OnCurseLevelChanged(3);
    k->OnInteraction();
    k->controlButtonObject->getComponent<hv::Button>()->press();
    EXPECT_TRUE(handler->kidnappedCharacter.empty());
    EXPECT_TRUE(handler->relationshipDatas.empty());
    EXPECT_EQ(handler->reputationData->currentReputation, 0);
    EXPECT_EQ(handler->mindControlledCharacterInfo.characterName, kCursable);
    EXPECT_EQ(achievements->granted, *rival ? std::vector<int>{} : std::vector<int>{8});
    GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene);
    ASSERT_NE(school, nullptr);
    EXPECT_EQ(school->playerName, kCursable);
    EXPECT_EQ(handler->dayCount, 3);
    // Keeps names recorded in this round out of the next.
    handler->deadstudentsList.clear();
  }
}

TEST_F(BasementPrisoner, the_fully_cursed_prisoner_sent_as_a_puppet_goes_to_school_the_next_day) {
  KidnappedNPCsScript* k = enterHomeWith(kCursable, 2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(k, nullptr);
  k->OnCurseLevelChanged(3);
  k->OnInteraction();
  k->puppetButtonObject->getComponent<hv::Button>()->press();
  EXPECT_TRUE(handler->kidnappedCharacter.empty());
  EXPECT_TRUE(handler->controlledPuppetCharacterInfo.doesExist);
  EXPECT_EQ(handler->controlledPuppetCharacterInfo.characterName, kCursable);
  EXPECT_FALSE(handler->mindControlledCharacterInfo.doesExist);
  GameScript* school = runUntilEntered(InfoHandlerScript::kSchoolScene);
  ASSERT_NE(school, nullptr);
  // Unlike playing as the prisoner, sending her leaves the played character unchanged; only the
  // puppet record is filled.
  EXPECT_EQ(school->playerName, kPlayer);
  EXPECT_EQ(handler->dayCount, 3);
}

TEST_F(BasementPrisoner, a_recorded_name_that_matches_no_student_seats_nobody) {
  KidnappedNPCsScript* k = enterHomeWith("Nobody Atall", 2, GameScript::CurrentPlace::HouseEvening);
  ASSERT_NE(k, nullptr);
  EXPECT_FALSE(k->hasInstantiatedVictim);
  EXPECT_FALSE(k->objectCol->enabled());
  // Called directly although the collider is off, so the method must turn away an empty place by
  // itself.
  k->OnInteraction();
  EXPECT_FALSE(k->IsPanelShown());
}

}  // namespace
