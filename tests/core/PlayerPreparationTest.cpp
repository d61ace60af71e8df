/*
 * Checks how GameScript turns a character name into a playable model with its ragdoll, gloves,
 * accessories and desk. Small templates registered before the tests run stand in for the character
 * models, and the Preparation fixture fills the hub with characters and desks, calls PreparePlayer
 * and compares the hub's references with the PreparedPlayer passed to the playerPrepared hook. The
 * season test builds its own engine to control the date, and the last fixture goes through the
 * handler and real scene loads, where a start can fail and lead back to the menu.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/DeskScript.h"
#include "core/GetHandScript.h"
#include "HubFixture.h"
#include "platform/anim/AvatarBlinker.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace {

using hubtest::def;

// The test character's model family serves only the gloves and ragdoll variants, so building
// the plain model would fail visibly.
const bool characterFamily = [] {
  // The second function decides which paths under the prefix exist, and both variants it accepts
  // get the same body.
  hv::TemplateRegistry::addPrefix(
      "Characters/Testa Player/", [](hv::Engine& e, hv::GameObject& root, const std::string&) { hubtest::buildBody(e, root); },
      [](const std::string& path) { return path == "Characters/Testa Player/Testa Player WGloves" || path == "Characters/Testa Player/Testa Player Ragdoll"; });
  // This model brings its own hand component with one material and no gloves, the opposite of the
  // test character's, whose component is added during preparation.
  hv::TemplateRegistry::add("Characters/Prepped One/Prepped One WGloves", [](hv::Engine& e, hv::GameObject& root) {
    hubtest::buildBody(e, root);
    auto* hand = root.addComponent<GetHandScript>();
    hand->bloodsplatterablemats = {hv::Material::create("bloodSplatterableSG", hv::Color::white(), "Authored")};
  });
  // Empty objects are enough here, since the tests look at an accessory's name and parent and not
  // at its looks.
  hv::TemplateRegistry::add("Accessories/Bow", [](hv::Engine&, hv::GameObject&) {});
  hv::TemplateRegistry::add("Accessories/Glasses", [](hv::Engine&, hv::GameObject&) {});
  // The value itself is not used; initialising the constant is what runs the registrations before
  // the first test.
  return true;
}();

// HubFixture is a base class, so w exists by the time s is built from its engine.
struct Preparation : ::testing::Test, hubtest::HubFixture {
  Preparation() : HubFixture("preparation") {}
  hvtest::ServiceHooks s{w.engine};
  std::vector<PreparedPlayer> prepared;
  std::vector<std::pair<int, std::string>> accessories;
  DeskScript* ownDesk = nullptr;
  DeskScript* otherDesk = nullptr;
  void SetUp() override {
    auto me = def(3, "Testa Player", NPCScript::Gender::Female, true);
    auto other = def(4, "Other Girl", NPCScript::Gender::Female, true);
    // The other girl is listed first, so picking the first entry instead of the matching name
    // would fail.
    hub->characters = {{other, "Other Girl"}, {me, "Testa Player"}, {def(7, "Prepped One"), "Prepped One"}};
    ownDesk = w.make("Desk", &hub->desks->transform())->addComponent<DeskScript>();
    ownDesk->SetNPC(me);
    otherDesk = w.make("Desk", &hub->desks->transform())->addComponent<DeskScript>();
    otherDesk->SetNPC(other);
    // The hook copies what each preparation hands over, so tests can check both its contents and
    // how often it was sent.
    s.playerPrepared = [this](const PreparedPlayer& p) { prepared.push_back(p); };
    s.attachAccessory = [this](int type, hv::GameObject* a) { accessories.push_back({type, a->name()}); };
  }
  // Empties to null once the model is destroyed, so callers fetch it again after a revival.
  hv::GameObject* model() { return hub->instantiatedPlayerModel.live(); }
};

// The last argument is false for the school, which is what brings the ragdoll and the desk. The
// model's parts are checked first and the PreparedPlayer last, so the reported pointers are
// compared with objects already known to be right.
TEST_F(Preparation, the_school_gets_the_gloves_model_its_ragdoll_skirts_hand_gloves_and_the_players_desk) {
  ASSERT_TRUE(hub->PreparePlayer("Testa Player", false, false));
  EXPECT_EQ(hub->playerName, "Testa Player");
  EXPECT_EQ(hub->character, "Characters/Testa Player/Testa Player WGloves");
  hv::GameObject* m = model();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->transform().parent(), &hub->player->transform());
  EXPECT_EQ(m->transform().localPosition(), (hv::Vec3{0, -0.97f, 0}));
  EXPECT_NE(m->getComponent<hv::AvatarBlinker>(), nullptr);
  EXPECT_EQ(hub->playerHairPhysics.size(), 2u);
  auto* animator = m->getComponent<hv::Animator>();
  // With this set, the animator does not start over when the model is switched off and on.
  EXPECT_TRUE(animator->keepStateOnDisable());
  EXPECT_TRUE(animator->hasController());
  // The ragdoll waits switched off under the player, both bodies dressed in the skirt.
  hv::GameObject* ragdoll = hub->playerRagdoll.live();
  ASSERT_NE(ragdoll, nullptr);
  EXPECT_EQ(ragdoll->name(), "Testa Player Ragdoll");
  EXPECT_FALSE(ragdoll->activeSelf());
  // The skirt hangs somewhere below the root under the hip bone's name plus a suffix, so a deep
  // search is used on both bodies.
  EXPECT_NE(ragdoll->transform().findDeep(std::string(hv::humanoid::kHips) + "_Skirt"), nullptr);
  EXPECT_NE(m->transform().findDeep(std::string(hv::humanoid::kHips) + "_Skirt"), nullptr);
  // A model made without the hand component gets one: the hand bone, alpha-clipped copies of
  // its materials and gloves made at once, hidden.
  auto* hand = m->getComponent<GetHandScript>();
  ASSERT_NE(hand, nullptr);
  ASSERT_TRUE(hand->hand.live());
  EXPECT_EQ(hand->hand->name(), hv::humanoid::kRightHand);
  // Every renderer under the model counts, the skirt put on just before included.
  ASSERT_EQ(hand->bloodsplatterablemats.size(), 3u);
  auto skinIt = std::find_if(hand->bloodsplatterablemats.begin(), hand->bloodsplatterablemats.end(), [](auto& m) { return m->name == "Skin_copy"; });
  ASSERT_NE(skinIt, hand->bloodsplatterablemats.end());
  const hv::Material& skin = **skinIt;
  // Cutoff, clip flag, keyword and render tag have to be set together for the copy to be drawn as
  // a cut-out material.
  EXPECT_EQ(skin.getFloat("_Cutoff"), 0.5f);
  EXPECT_EQ(skin.getFloat("_AlphaClip"), 1.0f);
  EXPECT_TRUE(skin.isKeywordEnabled("_ALPHATEST_ON"));
  EXPECT_EQ(skin.getTag("RenderType"), "TransparentCutout");
  // The head sits two levels below the upper chest, with one bone in between.
  EXPECT_EQ(GameScript::HeadBone(m)->parent()->parent(), m->transform().find(hv::humanoid::kUpperChestPath));
  // The renderer has to hold the very copy that is in the list; otherwise changes to the listed
  // material would not show on the body.
  EXPECT_EQ(m->transform().find("Body")->gameObject().getComponent<hv::SkinnedMeshRenderer>()->sharedMaterials()[0], *skinIt);
  ASSERT_TRUE(hand->glovesModel.live());
  EXPECT_FALSE(hand->glovesModel->activeSelf());
  EXPECT_NE(hand->hand->transform().find(std::string(hv::humanoid::kRightHand) + "_Gloves"), nullptr);
  // The gloves already exist but are hidden, so wearing them only switches them on.
  EXPECT_TRUE(hand->WearGloves());
  EXPECT_TRUE(hand->glovesModel->activeSelf());
  // Only the character's own desk becomes the player's.
  EXPECT_EQ(ownDesk->gameObject().tag(), "PlayerDesk");
  EXPECT_NE(otherDesk->gameObject().tag(), "PlayerDesk");
  // The clock keeps its own reference to the desk, which has to be the same object that was
  // tagged.
  EXPECT_EQ(clock->playerDesk.live(), &ownDesk->gameObject());
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared[0].model, m);
  EXPECT_EQ(prepared[0].ragdoll, ragdoll);
  EXPECT_EQ(prepared[0].desk, &ownDesk->gameObject());
  EXPECT_EQ(prepared[0].toolHand, &hand->hand->transform());
  ASSERT_NE(prepared[0].sanityProjector, nullptr);
  EXPECT_EQ(prepared[0].sanityProjector->transform().parent(), GameScript::HeadBone(m));
}

// The last argument is now true, and the same character and desks as in the school test show that
// it alone leaves out ragdoll and desk. The model is still built and still reported once.
TEST_F(Preparation, at_home_and_in_town_there_is_no_ragdoll_and_no_desk) {
  ASSERT_TRUE(hub->PreparePlayer("Testa Player", false, true));
  EXPECT_NE(model(), nullptr);
  EXPECT_FALSE(hub->playerRagdoll.live());
  EXPECT_NE(ownDesk->gameObject().tag(), "PlayerDesk");
  ASSERT_EQ(prepared.size(), 1u);
  EXPECT_EQ(prepared[0].ragdoll, nullptr);
  EXPECT_EQ(prepared[0].desk, nullptr);
}

TEST_F(Preparation, a_model_prepared_with_its_own_hand_component_keeps_its_materials) {
  ASSERT_TRUE(hub->PreparePlayer("Prepped One", false, true));
  auto* hand = model()->getComponent<GetHandScript>();
  // One material, still under its own name, shows that no copies were added or swapped in.
  ASSERT_EQ(hand->bloodsplatterablemats.size(), 1u);
  EXPECT_EQ(hand->bloodsplatterablemats[0]->name, "Authored");
  EXPECT_FALSE(hand->glovesModel.live());
  // Gloves missing on such a model are made on demand, with a warning.
  hvtest::LogCounter warnings(hv::LogLevel::Warning);
  // The counter is created after the preparation, so the single warning can come only from this
  // call. It names the model object, which carries the last part of its template path.
  EXPECT_TRUE(hand->HideGloves());
  EXPECT_EQ(warnings.count, 1);
  EXPECT_EQ(warnings.last, "Prepped One WGloves has no gloves assigned. Creating...");
}

// Sets up the state after a death by hand: model destroyed, time stopped and heartbroken set, each
// of which the revival has to undo.
TEST_F(Preparation, reviving_reuses_the_last_template_and_gives_the_player_back) {
  ASSERT_TRUE(hub->PreparePlayer("Testa Player", false, false));
  // Kept for comparison only; the old ragdoll may be gone by the time it is compared.
  hv::GameObject* oldRagdoll = hub->playerRagdoll.live();
  w.engine.destroy(model());
  w.engine.setTimeScale(0);
  hub->heartbroken = true;
  // A path unlike the player's name proves that the revival builds from this field and does not
  // work the path out again.
  hub->character = "TestModels/Body";
  hub->RevivePlayer();
  w.step();
  ASSERT_NE(model(), nullptr);
  EXPECT_EQ(model()->name(), "Body");
  EXPECT_NE(hub->playerRagdoll.live(), oldRagdoll);
  EXPECT_FALSE(hub->heartbroken);
  EXPECT_EQ(w.engine.timeScale(), 1.0f);
  // The first report came from the normal preparation, so the revival is at index 1.
  ASSERT_EQ(prepared.size(), 2u);
  EXPECT_TRUE(prepared[1].isReviving);
}

TEST_F(Preparation, the_run_accessories_are_put_on_and_wearables_are_recorded_in_their_own_slot) {
  handler->headAccessory = "Bow";
  handler->faceAccessory = "Glasses";
  ASSERT_TRUE(hub->PreparePlayer("Testa Player", false, false));
  // The number is the accessory type, 0 for head and 1 for face, and the head accessory comes
  // first.
  EXPECT_EQ(accessories, (std::vector<std::pair<int, std::string>>{{0, "Bow"}, {1, "Glasses"}}));
  EXPECT_NE(GameScript::HeadBone(model())->find("Bow"), nullptr);

  // A wearable picked up in a scene is recorded where its type puts it.
  struct Case { AccessoryType type; std::string head, face; };
  for (const Case& c : {Case{AccessoryType::HeadAccessory, "Crown", ""}, Case{AccessoryType::FaceAccessory, "", "Crown"}}) {
    // Both slots are emptied for each case, so a name written to the wrong one shows up. The name
    // "Crown" with the Bow's resource also shows that the name is recorded and not the path.
    handler->headAccessory.clear();
    handler->faceAccessory.clear();
    hub->AddAccessoryToPlayerHeadWriteInfo({c.type, "Crown", "Accessories/Bow"});
    EXPECT_EQ(handler->headAccessory, c.head);
    EXPECT_EQ(handler->faceAccessory, c.face);
    EXPECT_EQ(accessories.back().first, static_cast<int>(c.type));
  }
  // A bought one is recorded by its type too, and nothing is attached for an unknown resource.
  std::size_t attached = accessories.size();
  // Recording does not depend on attaching: the name is stored even though no object could be
  // made.
  hub->AddAccessoryFromResources({AccessoryType::HeadAccessory, "NoSuchHat", ""});
  EXPECT_EQ(handler->headAccessory, "NoSuchHat");
  EXPECT_EQ(accessories.size(), attached);
}

// The date comes from the engine's configuration, which has to be filled in before the engine is
// built, so this test makes its own engine for each season instead of using HubFixture.
TEST(PreparationSeason, the_new_year_hat_is_worn_only_in_the_season) {
  for (bool season : {false, true}) {
    SCOPED_TRACE(season);
    hv::EngineConfig config = hvtest::testConfig("preparation-hat");
    config.environment.localNow = [season] { return season ? hv::DateTime{2026, 12, 24, 8, 0, 0, 358, 4} : hv::DateTime{2026, 9, 14, 8, 0, 0, 257, 1}; };
    hv::Engine engine(config);
    auto* hub = engine.createObject("GameCore")->addComponent<GameScript>();
    hub->player = engine.createObject("Player")->ref();
    hub->characters = {{def(3, "Testa Player"), "Testa Player"}};
    // Prepared as outside school, since this small hub has neither desks nor a ragdoll to offer.
    ASSERT_TRUE(hub->PreparePlayer("Testa Player", false, true));
    hv::Transform* head = GameScript::HeadBone(hub->instantiatedPlayerModel.live());
    EXPECT_EQ(head->find("ChristmasHat") != nullptr, season);
  }
}

// The whole road from the cross-scene handler: a name that is no character, or a prisoner who
// has no definition, sends the run back to the menu with the error hint and builds nothing.
struct PreparationFromTheMenu : ::testing::Test {
  hvtest::TestWorld w{"preparation-menu"};
  InfoHandlerScript* handler = nullptr;
  std::vector<HintText> hints;
  hvtest::ServiceHooks s{w.engine};
  void SetUp() override {
    // Hooked before the first scene loads, so no hint on the way is lost.
    s.showHint = [this](HintText h) { hints.push_back(h); };
    ASSERT_TRUE(w.engine.loadScene("MainMenuAlt"));
    handler = InfoHandlerScript::Singleton(w.engine);
    ASSERT_NE(handler, nullptr);
    handler->dayCount = 3;
  }
  // Steps until the menu is back (or a school day began); true when back at the menu.
  bool backAtMenu() {
    // The run begins in the menu, so being there proves nothing until the school scene has been
    // seen once.
    bool leftMenu = false;
    for (int i = 0; i < 300; ++i) {
      w.step();
      if (w.engine.activeScene().name() == InfoHandlerScript::kSchoolScene) leftMenu = true;
      // Loading must have ended too, or the caller would look at the handler halfway through the
      // return. After 300 frames the answer is false.
      if (leftMenu && w.engine.activeScene().name() == InfoHandlerScript::kMenuScene && !handler->IsLoading()) return true;
    }
    return false;
  }
};

// The second case uses a real character, so the prisoner is the one thing that can stop it, and he
// is set only in that case so the first fails through its name alone.
TEST_F(PreparationFromTheMenu, an_unknown_character_or_a_prisoner_without_definition_goes_back_to_the_menu) {
  struct Case { const char* what; std::string character; bool prisoner; };
  for (const Case& c : {Case{"unknown character", "Nobody At All", false}, Case{"prisoner without definition", "Lirette Quenby", true}}) {
    SCOPED_TRACE(c.what);
    hints.clear();
    if (c.prisoner) handler->mindControlledCharacterInfo = {true, "Ghost Of Nobody", nullptr};
    // Counts from before the start, because a refused run should be handled with a hint and log no
    // error.
    hvtest::LogCounter errors(hv::LogLevel::Error);
    ASSERT_TRUE(handler->StartNewGame(c.character));
    ASSERT_TRUE(backAtMenu());
    EXPECT_EQ(hints, std::vector<HintText>{HintText::Error});
    EXPECT_EQ(errors.count, 0) << errors.last;
    // The failed start cleared the run, as every return to the menu does.
    EXPECT_TRUE(handler->currentCharactersName.empty());
  }
}

// Begins with a third name on the handler, so each start has to replace the one before it. The
// name is checked straight after each call, before any frame has run, and at the end on the hub
// that the school scene built.
TEST_F(PreparationFromTheMenu, the_character_a_scene_is_started_with_is_the_runs_character) {
  handler->currentCharactersName = "Idrina Havercroft";
  ASSERT_TRUE(handler->LoadGirlRoomScene("Tovali Quenby", true));
  EXPECT_EQ(handler->GetCharacterName(), "Tovali Quenby");
  // Gives the first scene load ten frames to finish before the next start is asked for.
  for (int i = 0; i < 10; ++i) w.step();
  ASSERT_TRUE(handler->StartNewGame("Lirette Quenby"));
  EXPECT_EQ(handler->GetCharacterName(), "Lirette Quenby");
  for (int i = 0; i < 10; ++i) w.step();
  GameScript* hub = GameScript::Singleton(w.engine);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(hub->playerName, "Lirette Quenby");
}

}  // namespace
