/*
 * Tests the tool and item data, and the components that bring a tool into the player's hands. The
 * real assets are loaded through the engine and must log no error, while small JSON texts go
 * straight to fromJson and listFromJson to show which entries are refused. InstallPlayerHands then
 * runs on a bare player, and a katana is followed from the list, through a slot, to the model in
 * the hand. Each test that needs an engine builds its own TestWorld.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/anim/HumanoidBones.h"
#include "platform/data/Localization.h"
#include "player/InteractionScript.h"
#include "player/ItemScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerHands.h"
#include "player/PlayerInventory.h"
#include "player/WeaponEquipScript.h"
#include "support/TestWorld.h"

namespace {

using TT = ToolScript::ToolType;

TEST(ToolsList, the_asset_loads_whole_with_every_fixed_tool_in_its_place) {
  hvtest::TestWorld w{"tools-list"};
  hvtest::LogCounter errors(hv::LogLevel::Error);
  auto list = ListOfTools::load(w.engine);
  ASSERT_TRUE(list);
  EXPECT_EQ(errors.count, 0) << errors.last;
  std::set<int> ids;
  // The id doubles as an index: the hands test further down reads instantiatedModels[toolID]. So
  // it must stay under 25 and belong to one tool; insert().second is false for an id already seen.
  for (const auto& t : list->tools) {
    EXPECT_LT(t->toolID, 25) << t->toolName;
    EXPECT_TRUE(ids.insert(t->toolID).second) << t->toolName;
    EXPECT_FALSE(t->toolModel.empty()) << t->toolName;
    EXPECT_FALSE(t->toolLogo.empty()) << t->toolName;
    // The prompt names the tool from the string table; a missing entry shows the bare key.
    EXPECT_TRUE(w.engine.localization().hasEntry("Tools", t->toolLocName)) << t->toolName;
  }
  struct Fixed {
    int id;
    const char* name;
    TT type;
  };
  // Id, name and type are pinned together, so renumbering one of these tools in the asset fails
  // here even when the new id is free and in range.
  for (const Fixed& f : {Fixed{5, "Crowbar", TT::HandHeld}, Fixed{13, "Katana", TT::TwoHanded}, Fixed{18, "Screwdriver", TT::HandHeld},
                         Fixed{24, "GasCan", TT::GasCan}}) {
    ToolRef t = list->byId(f.id);
    ASSERT_TRUE(t) << f.id;
    EXPECT_EQ(t->toolName, f.name);
    EXPECT_EQ(t->toolType, f.type) << f.name;
  }
  ToolRef syringe = list->byName("Syringe");
  ASSERT_TRUE(syringe);
  EXPECT_TRUE(syringe->isSyringe());
  EXPECT_FALSE(InteractionScript::CheckIfWeaponIsDeadly(syringe.get())) << "the syringe is tested by name, not by type";
  EXPECT_EQ(list->byName("Mop")->toolType, TT::Mop);
  EXPECT_EQ(list->byName("Vase")->attackSoundType, ToolScript::AttackSoundType::Vase);
  EXPECT_EQ(list->byName("PackOfFlour")->attackSoundType, ToolScript::AttackSoundType::PackOfFlour);
  EXPECT_EQ(list->byName("Katana")->equipSoundType, ToolScript::EquipSoundType::Katana);
}

TEST(ToolsList, every_type_but_harmless_and_mop_is_a_weapon) {
  // Walks the raw values 0 to 6, so a type added past 6 is not covered until this bound is raised.
  // Only the type changes between passes; the name keeps its default.
  for (int i = 0; i <= 6; ++i) {
    ToolScript t;
    t.toolType = static_cast<TT>(i);
    bool weapon = t.toolType != TT::Harmless && t.toolType != TT::Mop;
    EXPECT_EQ(InteractionScript::CheckIfWeaponIsDeadly(&t), weapon) << i;
  }
  EXPECT_FALSE(InteractionScript::CheckIfWeaponIsDeadly(nullptr));
}

TEST(ToolsList, bad_entries_are_left_out_with_their_reason_and_the_rest_is_kept) {
  auto j = nlohmann::json::parse(R"({"tools": [
    {"toolID": 0, "toolName": "Knife", "toolType": 1},
    "not a tool",
    {"toolName": "NoId"},
    {"toolID": 25, "toolName": "TooHigh"},
    {"toolID": -1, "toolName": "Negative"},
    {"toolID": 0, "toolName": "Twin"},
    {"toolID": 3, "toolName": ""},
    {"toolID": 4, "toolName": "OddType", "toolType": 9, "toolSize": 1}
  ]})");
  std::vector<std::string> problems;
  ListOfTools list = ListOfTools::fromJson(j, &problems);
  ASSERT_EQ(list.tools.size(), 2u);
  EXPECT_EQ(list.tools[0]->toolName, "Knife");
  EXPECT_EQ(list.tools[1]->toolName, "OddType");
  EXPECT_EQ(list.tools[1]->toolType, TT::Harmless);
  EXPECT_EQ(list.tools[1]->toolSize, ToolScript::ToolSize::NotStoreable);
  // Eight entries give two tools and seven problems: six refusals, plus one for OddType, which is
  // kept with its type turned to Harmless. The problems follow entry order, so 2 belongs to
  // TooHigh and 4 to Twin, which loses to Knife because Knife took id 0 first.
  EXPECT_EQ(problems.size(), 7u);
  EXPECT_NE(problems[2].find("outside 0 to 24"), std::string::npos) << problems[2];
  EXPECT_NE(problems[4].find("repeats"), std::string::npos) << problems[4];

  problems.clear();
  // An array at the root has no "tools" member to read, which costs one problem for the whole
  // document and yields an empty list.
  EXPECT_TRUE(ListOfTools::fromJson(nlohmann::json::array(), &problems).tools.empty());
  EXPECT_EQ(problems.size(), 1u);
}

TEST(ToolsList, a_missing_or_malformed_asset_is_an_error_not_a_crash) {
  hvtest::TestWorld w{"tools-missing"};
  hvtest::LogCounter errors(hv::LogLevel::Error);
  // A failed load returns a result that tests false, so callers must check it before use, as the
  // ASSERT_TRUE on the real list does.
  EXPECT_FALSE(ListOfTools::load(w.engine, "NoSuchToolsList"));
  EXPECT_GE(errors.count, 1);
}

TEST(ItemsList, the_game_items_are_indexed_by_their_ids_and_item_14_is_rat_poison) {
  hvtest::TestWorld w{"items-list"};
  hvtest::LogCounter errors(hv::LogLevel::Error);
  auto items = ItemScript::loadList(w.engine);
  ASSERT_TRUE(items);
  EXPECT_EQ(errors.count, 0);
  // Position and itemID must agree, because the lines below use an id directly as an index.
  for (std::size_t i = 0; i < items->size(); ++i) EXPECT_EQ((*items)[i]->itemID, static_cast<int>(i));
  ASSERT_GT(items->size(), 14u);
  EXPECT_EQ((*items)[ItemScript::kRatPoisonId]->itemName, "RatPoison");
  EXPECT_EQ((*items)[ItemScript::kKeyItemId]->itemName, "Key");

  std::vector<std::string> problems;
  auto partial = ItemScript::listFromJson(nlohmann::json::parse(R"({"items": [{"itemID": 0, "itemName": "A"}, {"itemID": "x"}, 3]})"),
                                          &problems);
  // The id given as text and the bare number are refused with one problem each, leaving only A.
  EXPECT_EQ(partial.size(), 1u);
  EXPECT_EQ(problems.size(), 2u);
}

}  // namespace

namespace {

TEST(PlayerHands, the_player_gets_hands_with_a_model_for_every_tool) {
  hvtest::TestWorld w{"player-hands"};
  hv::GameObject* player = w.make("Player");
  hv::GameObject* hand = w.make(hv::humanoid::kRightHand, &player->transform());
  InteractionScript* hands = InstallPlayerHands(*player, hand);
  ASSERT_TRUE(hands);
  EXPECT_EQ(InteractionScript::Singleton(w.engine), hands);
  EXPECT_EQ(PlayerInventory::Singleton(w.engine), player->getComponent<PlayerInventory>());
  auto* equip = player->getComponent<WeaponEquipScript>();
  ASSERT_TRUE(equip);
  auto list = ListOfTools::load(w.engine);
  for (const auto& t : list->tools) EXPECT_TRUE(equip->instantiatedModels[static_cast<std::size_t>(t->toolID)].toolObject.alive()) << t->toolName;
  w.step();
  // Slot 1 takes the katana because a saved slot is filled as told; picking the same tool up would
  // put it in slot 4.
  hands->AssignSlotFromSave(1, list->byId(ToolScript::kKatanaId), false, false);
  hands->HighlightSlot(1);
  ASSERT_TRUE(equip->GetEquippedTool());
  EXPECT_TRUE(equip->GetEquippedTool()->activeSelf());
  EXPECT_EQ(equip->GetEquippedTool()->transform().parent(), &hand->transform());
}

}  // namespace
