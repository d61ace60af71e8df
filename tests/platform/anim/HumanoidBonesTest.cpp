#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "platform/anim/HumanoidBones.h"

using namespace hv;

// The paths the character models are authored with, spelled out once in full: the table must
// keep them letter for letter.
TEST(HumanoidBones, the_hips_head_and_right_hand_keep_the_paths_the_models_are_authored_with) {
  EXPECT_STREQ(humanoid::kHipsPath, "Root/J_Bip_C_Hips");
  EXPECT_STREQ(humanoid::kHeadPath,
               "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_C_Neck/J_Bip_C_Head");
  EXPECT_STREQ(humanoid::kRightHandPath,
               "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm/"
               "J_Bip_R_LowerArm/J_Bip_R_Hand");
}

// A path that drifted from its bone's name, or a bone hung under the wrong parent, would find
// nothing on a model built from the names.
TEST(HumanoidBones, every_path_is_an_earlier_bones_path_then_its_own_name_and_no_name_repeats) {
  std::set<std::string> paths, names;
  for (const auto& bone : humanoid::kAllBones) {
    const std::string path = bone.path;
    SCOPED_TRACE(path);
    EXPECT_TRUE(names.insert(bone.name).second);
    if (path == humanoid::kRoot) {
      EXPECT_STREQ(bone.name, humanoid::kRoot);
    } else {
      const auto slash = path.rfind('/');
      ASSERT_NE(slash, std::string::npos);
      EXPECT_EQ(path.substr(slash + 1), bone.name);
      EXPECT_TRUE(paths.count(path.substr(0, slash))) << "its parent comes later or is missing";
    }
    paths.insert(path);
  }
}

TEST(HumanoidBones, the_ragdoll_bones_are_bones_of_the_tree_in_human_bone_order) {
  std::set<std::string_view> tree;
  for (const auto& bone : humanoid::kAllBones) tree.insert(bone.path);
  std::set<std::string_view> seen;
  for (const char* path : humanoid::kRagdollBonePaths) {
    EXPECT_TRUE(tree.count(path)) << path;
    EXPECT_TRUE(seen.insert(path).second) << path;
  }
  EXPECT_STREQ(humanoid::bonePath(HumanBone::Hips), humanoid::kHipsPath);
  EXPECT_STREQ(humanoid::bonePath(HumanBone::RightLowerLeg), humanoid::kRightLowerLegPath);
  EXPECT_STREQ(humanoid::bonePath(HumanBone::LeftShoulder), humanoid::kLeftShoulderPath);
  EXPECT_STREQ(humanoid::bonePath(HumanBone::Head), humanoid::kHeadPath);
}
