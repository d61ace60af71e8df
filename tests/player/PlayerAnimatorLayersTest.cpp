#include <gtest/gtest.h>

#include <string>

#include "platform/anim/Animator.h"
#include "player/PlayerAnimatorLayers.h"
#include "support/TestWorld.h"

using hvtest::TestWorld;

// The controller asset and the code that sets layer weights by index agree on every layer: a
// layer added or moved in the asset would otherwise drive the wrong pose.
TEST(PlayerAnimatorLayers, every_index_names_the_same_layer_in_the_players_controller_asset) {
  TestWorld w("player-layers");
  auto* anim = w.make("PlayerModel")->addComponent<hv::Animator>();
  ASSERT_TRUE(anim->loadController("Animators/Player"));
  ASSERT_EQ(anim->layerCount(), static_cast<int>(PlayerAnimatorLayers::kNames.size()));
  for (int i = 0; i < anim->layerCount(); ++i)
    EXPECT_EQ(anim->layerIndex(std::string(PlayerAnimatorLayers::kNames[i])), i) << PlayerAnimatorLayers::kNames[i];
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kShy], "Shy");
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kShyFace], "ShyFace");
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kLowSanityUpper], "LowSanityUpper");
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kLowSanity], "LowSanity");
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kSelfie], "Selfie");
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kEquipTool], "EquipTool");
  EXPECT_EQ(PlayerAnimatorLayers::kNames[PlayerAnimatorLayers::kThrow], "Throw");
}
