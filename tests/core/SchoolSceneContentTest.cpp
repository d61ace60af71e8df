/*
 * Checks that the school's loaded content agrees with itself, from desks and contact rows to props
 * and the hint service. The fixture-based tests load "Game 1" and compare the lists held by its
 * GameScript with the objects standing in the scene. The template test loads no scene and
 * instantiates props by path, while the last test loads six scenes in turn, each in a world of its
 * own.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/DeskScript.h"
#include "core/GameScript.h"
#include "core/GameServices.h"
#include "support/RecordingServices.h"
#include "npc/NPCScript.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/ItemInteractable.h"
#include "support/TestWorld.h"
#include "ui/AlertWindowManager.h"

namespace {

// GoogleTest builds a new fixture for each test, so the world and hub are never shared between
// them. A failed ASSERT in SetUp skips the test body, which is why the tests use hub without
// checking it.
struct SchoolScene : ::testing::Test {
  hvtest::TestWorld w{"school-content"};
  GameScript* hub = nullptr;
  void SetUp() override {
    ASSERT_TRUE(w.engine.loadScene("Game 1"));
    hub = GameScript::Singleton(w.engine);
    ASSERT_NE(hub, nullptr);
  }
  // Joins the three rosters without removing duplicates; a character listed twice is merely
  // checked twice.
  std::vector<std::shared_ptr<const NPCScript>> everyone() {
    std::vector<std::shared_ptr<const NPCScript>> all;
    for (auto* roster : {&hub->teachers, &hub->playableCharactersList, &hub->studentInformation})
      for (auto& s : *roster) all.push_back(s.NPC);
    return all;
  }
};

TEST_F(SchoolScene, every_seated_npc_has_its_named_desk_and_every_npc_a_contact_row) {
  ASSERT_TRUE(hub->desks.live());
  std::set<std::string> deskOwners;
  for (int i = 0; i < hub->desks->transform().childCount(); ++i) {
    hv::GameObject& d = hub->desks->transform().child(i)->gameObject();
    // The level has more desks than pupils; the spare ones belong to nobody.
    auto* desk = d.getComponent<DeskScript>();
    if (!desk) continue;
    // A desk may lack a DeskScript, but one that has it must also have an owner, since the name is
    // read through that pointer next.
    ASSERT_TRUE(desk->npc);
    EXPECT_EQ(d.name(), desk->npc->npcName + "'s Desk");
    // The set's insert reports false when the name is already there, so a second desk for the same
    // owner fails here.
    EXPECT_TRUE(deskOwners.insert(desk->npc->npcName).second) << "two desks for " << desk->npc->npcName;
  }
  ASSERT_TRUE(hub->contactsContentList.live());
  for (auto& def : everyone()) {
    bool seated = false;
    for (auto& s : def->schedules) seated |= s.typeOfEvent == Schedule::TypeOfEvent::ClassTime;
    // Checks both directions: a ClassTime entry without a desk fails (false against true), and so
    // does a desk without such an entry (true against false).
    EXPECT_EQ(deskOwners.count(def->npcName) == 1, seated) << def->npcName;
    EXPECT_NE(hub->contactsContentList->transform().find(def->npcName), nullptr) << def->npcName;
    for (auto& s : def->schedules)
      if (s.typeOfEvent == Schedule::TypeOfEvent::SitAtPublicSeat) {
        // With 10 public seats, benchID 9 passes and 10 fails.
        EXPECT_LT(s.benchID, static_cast<int>(hub->publicSeats.size())) << def->npcName;
      }
  }
  // Every character who can be played has a desk, so the player always has one.
  for (auto& c : hub->characters) EXPECT_EQ(deskOwners.count(c.name), 1u) << c.name;
}

TEST_F(SchoolScene, the_day_starts_with_spawn_boxes_tools_items_and_its_screens) {
  EXPECT_NE(w.engine.find("SpawnBoxes/Students"), nullptr);
  EXPECT_NE(w.engine.find("SpawnBoxes/Teachers"), nullptr);
  EXPECT_TRUE(hub->player.live());
  EXPECT_FALSE(hub->toolInformation.empty());
  for (auto& t : hub->toolInformation) {
    ASSERT_TRUE(t.toolScript);
    EXPECT_EQ(t.model, t.toolScript->toolModel);
  }
  // Strictly greater, because the constant must be a valid index: an index of 4 needs at least 5
  // items.
  ASSERT_GT(hub->gameItems.size(), static_cast<std::size_t>(GameScript::kKeyOfStaff50));
  EXPECT_TRUE(hub->startScreenAnimator.live());
  EXPECT_TRUE(hub->victimScreenAnim.live());
  EXPECT_TRUE(hub->victimText.live());
  EXPECT_TRUE(hub->victimSprite.live());
}

TEST(SchoolTemplates, the_props_of_the_day_are_served) {
  hvtest::TestWorld w("school-templates");
  for (const char* path : {"Props/KeyPrefabOnLeg", "Props/GlovesPrefab", "Props/CensorSkirt", "Props/ChristmasHat", "Props/PhonePrefab",
                           "Props/NotebookHeldTwoHandsPrefab", "Props/BagWorn", "Props/SecurityCameras", "Props/MetalDetectors",
                           "Props/ShadowProjector", "Props/SanityProjector", "UI/StudentMapIcon", "Props/AnimatorSwitcherSphere"}) {
    // Adds the path to any failure message. The ASSERT below ends the whole test, so paths after
    // the first missing one are not tried.
    SCOPED_TRACE(path);
    hv::GameObject* g = w.engine.resources().instantiate(path);
    ASSERT_NE(g, nullptr);
  }
  hv::GameObject* key = w.engine.resources().instantiate("Props/KeyPrefabOnLeg");
  EXPECT_NE(key->getComponent<ItemInteractable>(), nullptr);
  // The clothing rigs carry the bones they are merged by.
  EXPECT_NE(w.engine.resources().instantiate("Props/GlovesPrefab")->transform().find(std::string("Armature/") + hv::humanoid::kRightHand), nullptr);
  EXPECT_NE(w.engine.resources().instantiate("Props/CensorSkirt")->transform().find(std::string("Armature/") + hv::humanoid::kHips), nullptr);
}

}  // namespace

namespace {

// The hands, the menu's loaders and the home raise hints by number; a scene without the
// service would lose them (or make one on the fly with a warning).
TEST(GameScenes, every_scene_carries_one_hint_service_under_its_canvas) {
  for (const char* scene : {"MainMenuAlt", "Game 1", "GirlRoom", "TownScene", "LibraryScene", "TownSceneCutscene"}) {
    SCOPED_TRACE(scene);
    hvtest::TestWorld w{"hint-service"};
    hvtest::LogCounter warnings(hv::LogLevel::Warning);
    ASSERT_TRUE(w.engine.loadScene(scene));
    w.step(2);
    auto managers = w.engine.findObjectsOfType<AlertWindowManager>(true);
    ASSERT_EQ(managers.size(), 1u);
    hv::GameObject* canvas = w.engine.find("Canvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(managers[0]->transform().parent(), &canvas->transform());
    // Taken after loading, so warnings raised by the scene itself don't count; only the two calls
    // below must stay silent.
    const int before = warnings.count;
    // Must hand back the manager already in the scene, not a new one.
    EXPECT_EQ(AlertWindowManager::EnsureInScene(w.engine), managers[0]);
    managers[0]->ShowWindow(HintText::NPCCantTalk);
    EXPECT_EQ(warnings.count, before);
  }
}

}  // namespace
