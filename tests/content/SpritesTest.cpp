/*
 * Checks that the pictures named by the game's data are really among the content files. The first
 * test gathers paths from two JSON lists and a numbered series and asks only whether the files
 * exist, while the second loads one picture and so also proves that it decodes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GameScript.h"
#include "platform/data/Resources.h"
#include "platform/render/Bitmap.h"
#include "support/TestWorld.h"

namespace {

// Paths carry no folder root or extension: "LoadingScreenCover/3" is looked up as
// sprites/LoadingScreenCover/3.png under the content directory.
bool spriteExists(hv::Engine& e, const std::string& path) {
  return std::filesystem::exists(e.resources().contentDir() + "/sprites/" + path + ".png");
}

}  // namespace

TEST(Sprites, every_contact_icon_tool_icon_and_loading_picture_has_its_picture) {
  hvtest::TestWorld w;
  // Gaps are collected, not asserted one by one, so a single run reports how many there are.
  std::vector<std::string> missing;
  auto roster = w.engine.resources().loadJson("ListOfNPCS");
  ASSERT_TRUE(roster);
  for (auto& npc : (*roster)["npcs"])
    if (npc.contains("contactIconPath") && !spriteExists(w.engine, npc["contactIconPath"])) missing.push_back(npc["contactIconPath"]);
  auto tools = w.engine.resources().loadJson("ToolsList");
  ASSERT_TRUE(tools);
  for (auto& t : (*tools)["tools"])
    if (t.contains("toolLogo") && !spriteExists(w.engine, t["toolLogo"])) missing.push_back(t["toolLogo"]);
  for (int n = 1; n <= 13; ++n)
    if (!spriteExists(w.engine, "LoadingScreenCover/" + std::to_string(n))) missing.push_back("LoadingScreenCover/" + std::to_string(n));
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << (missing.empty() ? "" : missing[0]);
}

TEST(Sprites, the_dead_contacts_cross_is_a_picture_the_renderer_can_read) {
  hvtest::TestWorld w;
  // A GameScript outside any scene is enough here, as only its default xSprite is read.
  GameScript hubDefaults;
  std::string error;
  hv::Bitmap cross = hv::Bitmap::loadFile(w.engine.resources().contentDir() + "/sprites/" + hubDefaults.xSprite + ".png", &error);
  EXPECT_FALSE(cross.empty()) << error;
}
