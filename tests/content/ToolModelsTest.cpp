/*
 * Measures the tools' models by the mesh renderers under them. One test instantiates the model of
 * every listed tool and compares its piece count and longest side with a table of expected sizes;
 * the other follows a single tool from an inventory slot into the hand, and then out into the
 * world as a thrown object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/render/MeshRenderer.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerHands.h"
#include "player/ToolInteractable.h"
#include "player/WeaponEquipScript.h"
#include "support/TestWorld.h"

namespace {

// The longest side of what an object draws, over all its pieces.
float longestSide(hv::GameObject& g) {
  // The box starts inside out so that the first renderer replaces both corners. With no renderer
  // at all the result is -2e9, which falls below every expected range and fails the size test.
  hv::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (hv::MeshRenderer* r : g.getComponentsInChildren<hv::MeshRenderer>(true)) {
    hv::Bounds b = r->worldBounds();
    lo = {std::min(lo.x, b.min().x), std::min(lo.y, b.min().y), std::min(lo.z, b.min().z)};
    hi = {std::max(hi.x, b.max().x), std::max(hi.y, b.max().y), std::max(hi.z, b.max().z)};
  }
  // The sides run along the world axes, so a long model lying diagonally would measure shorter
  // than it is.
  return std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
}

int pieces(hv::GameObject& g, bool includeInactive) {
  return static_cast<int>(g.getComponentsInChildren<hv::MeshRenderer>(includeInactive).size());
}

TEST(ToolModels, every_tool_of_the_list_has_a_model_of_several_pieces_at_its_size) {
  hvtest::TestWorld w{"tool-models"};
  auto list = ListOfTools::load(w.engine);
  ASSERT_TRUE(list);
  ASSERT_FALSE(list->tools.empty());
  // Roughly how long each thing is in life, in metres; a swapped or empty model misses its range.
  const std::map<std::string, std::pair<float, float>> lengths = {
      {"Knife", {0.18f, 0.32f}},   {"KitchenKnife", {0.25f, 0.4f}}, {"Syringe", {0.12f, 0.25f}}, {"Scissors", {0.12f, 0.25f}},
      {"Screwdriver", {0.18f, 0.3f}}, {"Hammer", {0.25f, 0.4f}},    {"Crowbar", {0.5f, 0.7f}},   {"Axe", {0.6f, 0.8f}},
      {"BaseballBat", {0.75f, 0.95f}}, {"Katana", {1.0f, 1.3f}},    {"Mop", {1.3f, 1.6f}},       {"Bucket", {0.25f, 0.4f}},
      {"Vase", {0.2f, 0.35f}},     {"PackOfFlour", {0.15f, 0.3f}},  {"GasCan", {0.25f, 0.4f}}};
  for (const auto& tool : list->tools) {
    SCOPED_TRACE(tool->toolName);
    // Checked before instantiating, so that a wrong model name is reported by name.
    ASSERT_TRUE(w.engine.resources().hasTemplate(tool->toolModel)) << tool->toolModel;
    hv::GameObject* model = w.engine.resources().instantiate(tool->toolModel);
    ASSERT_NE(model, nullptr);
    EXPECT_GE(pieces(*model, false), 3);
    auto range = lengths.find(tool->toolName);
    // A tool added to the list needs a row in the table above. Without one the test stops here and
    // the tools after it go unmeasured.
    ASSERT_NE(range, lengths.end()) << "a tool of the list without an expected size";
    // A Knife of 0.25 passes its range of 0.18 to 0.32, while a Katana model put in its place, at
    // 1 m or more, would not.
    float length = longestSide(*model);
    EXPECT_GE(length, range->second.first);
    EXPECT_LE(length, range->second.second);
  }
}

TEST(ToolModels, a_tool_is_drawn_in_the_hand_and_when_thrown) {
  hvtest::TestWorld w{"tool-models-held"};
  hv::GameObject* player = w.make("Player");
  hv::GameObject* hand = w.make("J_Bip_R_Hand", &player->transform());
  InteractionScript* hands = InstallPlayerHands(*player, hand);
  ASSERT_NE(hands, nullptr);
  auto list = ListOfTools::load(w.engine);
  ToolRef katana = list->byName("Katana");
  ASSERT_TRUE(katana);
  // The slot is filled first and highlighted second, and GetEquippedTool is read only after both,
  // so the model shown is that of a filled slot.
  hands->AssignSlotFromSave(0, katana, false, false);
  hands->HighlightSlot(0);
  WeaponEquipScript* equip = player->getComponent<WeaponEquipScript>();
  hv::GameObject* shown = equip->GetEquippedTool();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->activeInHierarchy());
  // The model must hang directly from the hand given to InstallPlayerHands, or it would not follow
  // that hand's movement.
  EXPECT_EQ(&shown->transform().parent()->gameObject(), hand);
  EXPECT_GE(pieces(*shown, false), 3) << "the model in the hand draws its pieces";

  // This object is separate from the one in the hand, so its pieces are counted on their own.
  ToolInteractable* thrown = hands->InstantiateTool(katana, false, true, true);
  ASSERT_NE(thrown, nullptr);
  EXPECT_GE(pieces(thrown->gameObject(), false), 3) << "the thrown tool draws its pieces";
}

}  // namespace
