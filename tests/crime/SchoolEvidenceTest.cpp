// The evidence registry and the reputation holder in the game's own scenes: the school day
// keeps one of each, the hub and the player's hands report to them, a restarted day collects
// into the new scene's, and the home, which keeps none, takes a thrown tool quietly.
#include <gtest/gtest.h>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "crime/PoliceInvestigationScript.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerHands.h"
#include "player/ToolInteractable.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"
#include "ui/ReputationBarScript.h"

namespace {

// The day started again after a restart: a hub other than the first one in the school.
GameScript* waitForRestartedDay(hvtest::TestWorld& w, const GameScript* notThis) {
  // Gives the new day up to 400 frames. A hub counts only once it has entered its scene and lists
  // NPCs, so a caller never gets one that is still being set up. The old hub's pointer is compared
  // but never read through, so it may belong to an object that is already gone.
  for (int i = 0; i < 400; ++i) {
    w.step();
    if (auto* h = GameScript::Singleton(w.engine); h && h != notThis && h->sceneEntries > 0 && !h->listofnpcs.empty())
      return h;
  }
  return nullptr;
}

// Null when the tool list does not load; a slot filled with it would stay empty.
ToolRef knife(hv::Engine& e) {
  auto list = ListOfTools::load(e);
  return list ? list->byId(0) : nullptr;
}

// Both pointers lead into the scene loaded by SetUp. A test that restarts the day has to fetch the
// new scene's objects before using them again.
struct SchoolEvidence : ::testing::Test {
  hvtest::TestWorld w{"school-evidence"};
  GameScript* hub = nullptr;
  PoliceInvestigationScript* registry = nullptr;

  // A failed ASSERT here keeps Google Test from running the test body, so the tests use hub and
  // registry without checking them.
  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
    registry = PoliceInvestigationScript::Singleton(w.engine);
    ASSERT_NE(registry, nullptr) << "the school has no evidence registry";
  }

  // The player's hands with the knife in the first slot, in hand.
  InteractionScript* armedHands() {
    InteractionScript* hands = hub->interactionScript.live();
    if (!hands) return nullptr;
    // The slot is filled before it is highlighted, so the highlight finds a tool to put in hand.
    hands->slots[0].tool = knife(w.engine);
    hands->HighlightSlot(0);
    return hands;
  }
};

}  // namespace

TEST_F(SchoolEvidence, the_school_registry_knows_the_hub_the_player_and_the_reputation) {
  EXPECT_TRUE(registry->gameCore.is(hub));
  EXPECT_TRUE(registry->interactionScript.is(hub->interactionScript.get()));
  EXPECT_TRUE(registry->playerMovementScript.is(hub->playerscript.get()));
  EXPECT_TRUE(registry->playerReputation.is(ReputationBarScript::Singleton(w.engine)));
  EXPECT_EQ(registry->localizedStringTable, PoliceInvestigationScript::kTableName);
  EXPECT_FALSE(registry->CanPlayerReportCrime());
}

TEST_F(SchoolEvidence, the_hubs_reputation_call_sets_both_values_of_the_scenes_holder) {
  ReputationBarScript* bar = ReputationBarScript::Singleton(w.engine);
  ASSERT_NE(bar, nullptr);
  // Moves the live value away from the committed one first. Equal values at the end then show that
  // the hud call sets both and does not add to either.
  bar->RaiseDynamicReputation(12);
  GameServices::of(w.engine).hud->setReputation(-40);
  EXPECT_EQ(bar->GetReputationData(), (ReputationData{-40, -40}));
}

TEST_F(SchoolEvidence, the_day_starts_with_the_security_level_of_earlier_deaths) {
  struct Case {
    int earlierDeaths, level;
  };
  // Both sides of each step: 4 deaths are still level 0 and 5 make level 1, 9 are still level 1
  // and 10 make level 2.
  const Case cases[] = {{4, 0}, {5, 1}, {9, 1}, {10, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.earlierDeaths << " earlier deaths");
    // One hub and one registry serve all rows, so the level and both lists are cleared; otherwise
    // the level 1 of the second row could pass for the result of the third.
    registry->securityLevel = 0;
    hub->deadStudents.clear();
    hub->listOfStudentsWhoDiedThisDay.clear();
    for (int i = 0; i < c.earlierDeaths; ++i) hub->deadStudents.push_back("Victim " + std::to_string(i));
    // A death of today does not count towards the day's security.
    hub->deadStudents.push_back("Today's victim");
    // The name stands in both lists. With 4 earlier deaths deadStudents holds 5 names, and leaving
    // today's out keeps the level at 0 instead of 1.
    hub->listOfStudentsWhoDiedThisDay.push_back("Today's victim");
    hub->SetSecurityLevel();
    EXPECT_EQ(registry->securityLevel, c.level);
  }
}

TEST_F(SchoolEvidence, the_schedules_caution_comes_from_the_registrys_security_level_and_the_dead) {
  Evidence& evidence = *GameServices::of(w.engine).evidence;
  // Starts from no deaths, so that each of the two causes is then tried without the other.
  hub->deadStudents.clear();
  EXPECT_FALSE(evidence.cautionPresent());
  registry->securityLevel = 1;
  EXPECT_TRUE(evidence.cautionPresent());
  registry->securityLevel = 0;
  hub->deadStudents.push_back("Victim");
  EXPECT_TRUE(evidence.cautionPresent());
}

TEST_F(SchoolEvidence, a_tool_thrown_or_dropped_is_evidence_until_it_is_picked_up) {
  InteractionScript* hands = armedHands();
  ASSERT_NE(hands, nullptr);
  hands->DropTool(0, true);
  ASSERT_EQ(registry->toolsOnTerritory.size(), 1u);
  // Entries stand in the order the tools left the hand: the thrown one at index 0, the dropped one
  // at index 1.
  ToolInteractable* thrown = registry->toolsOnTerritory[0].live();
  ASSERT_NE(thrown, nullptr);

  hands->slots[1].tool = knife(w.engine);
  // The blood is marked on the slot; the tool lying on the ground has to carry it on for the
  // registry to find it.
  hands->slots[1].isBloody = true;
  hands->DropTool(1, false);
  ASSERT_EQ(registry->toolsOnTerritory.size(), 2u);
  EXPECT_TRUE(registry->IsThereABloodyToolOnTerritory());
  EXPECT_TRUE(registry->SearchForDanger().callPolice);

  ToolInteractable* dropped = registry->toolsOnTerritory[1].live();
  ASSERT_NE(dropped, nullptr);
  // Both tools were looked up before the first pick-up, because each pick-up takes its entry out
  // of the list.
  dropped->PickedUp();
  thrown->PickedUp();
  EXPECT_TRUE(registry->toolsOnTerritory.empty());
  EXPECT_FALSE(registry->SearchForDanger().callPolice);
}

TEST_F(SchoolEvidence, after_a_restart_the_new_days_registry_collects_the_evidence) {
  ASSERT_TRUE(hub->RestartGame());
  GameScript* restarted = waitForRestartedDay(w, hub);
  ASSERT_NE(restarted, nullptr) << "the day did not start again";
  // Looked up again, since the fixture's registry belongs to the day that ended.
  PoliceInvestigationScript* fresh = PoliceInvestigationScript::Singleton(w.engine);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->gameCore.is(restarted));
  // armedHands() takes the hands from hub, so hub must point to the new day before the call.
  hub = restarted;
  InteractionScript* hands = armedHands();
  ASSERT_NE(hands, nullptr);
  hands->DropTool(0, false);
  EXPECT_EQ(fresh->toolsOnTerritory.size(), 1u);
}

TEST(HomeEvidence, a_tool_thrown_at_home_is_no_evidence_and_no_error) {
  hvtest::TestWorld w{"home-evidence"};
  ASSERT_TRUE(w.engine.loadScene("GirlRoom"));
  w.step();
  // Starts counting after the scene has loaded and run a frame, so only errors from the throw
  // onwards matter.
  hvtest::LogCounter errors(hv::LogLevel::Error);
  // The kitchen knife lies in the home from the start.
  const std::size_t lying = w.engine.findObjectsOfType<ToolInteractable>().size();
  hv::GameObject* player = w.make("Player");
  InteractionScript* hands = InstallPlayerHands(*player);
  hands->slots[0].tool = knife(w.engine);
  hands->HighlightSlot(0);
  hands->DropTool(0, true);
  // The count at the end expects two more tools than at the start: one thrown from the hand and
  // one made here by the hub.
  if (GameScript* hub = GameScript::Singleton(w.engine)) hub->InstantiateTool(knife(w.engine), {0, 1, 0});
  GameServices& services = GameServices::of(w.engine);
  // With no registry to keep it, a level of 2 must lead to no caution.
  services.evidence->setSecurityLevel(2);
  services.hud->setReputation(10);
  EXPECT_FALSE(services.evidence->cautionPresent());
  w.step(30);
  EXPECT_EQ(PoliceInvestigationScript::Singleton(w.engine), nullptr);
  EXPECT_EQ(w.engine.findObjectsOfType<ToolInteractable>().size(), lying + 2);
  EXPECT_EQ(errors.count, 0) << errors.last;
}
