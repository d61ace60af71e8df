#pragma once
// The humanoid bone tree every character model shares, and the procedural body built on it.
//
// A model's object holds, in this child order: "Root" (the bone tree, hips first), then
// "secondary" (the holder of hair physics), then the clothing that comes off ("Gloves", only
// on the gloves variant). Models and their ragdolls have the same bone tree, so a pose can be
// copied between them child by child. Visible pieces hang on the bones as children named
// "Part_..." after the bones' own children, so no piece ever shares a bone's name.
//
// The model stands with its origin at its feet, facing +Z, its right hand toward +X, arms
// stretched out sideways (the rest pose the animation clips are keyed against).
#include <array>
#include <string>
#include <string_view>

#include "content/characters/CharacterLook.h"
#include "platform/core/Engine.h"

namespace content::characters {

inline constexpr const char* kRootBone = "Root";
inline constexpr const char* kHairPhysicsHolder = "secondary";
inline constexpr const char* kGlovesHolder = "Gloves";

inline constexpr const char* kHipsPath = "Root/J_Bip_C_Hips";
inline constexpr const char* kSpinePath = "Root/J_Bip_C_Hips/J_Bip_C_Spine";
inline constexpr const char* kChestPath = "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest";
inline constexpr const char* kUpperChestPath = "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest";
inline constexpr const char* kNeckPath = "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_C_Neck";
inline constexpr const char* kHeadPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_C_Neck/J_Bip_C_Head";
inline constexpr const char* kLeftShoulderPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder";
inline constexpr const char* kLeftUpperArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder/J_Bip_L_UpperArm";
inline constexpr const char* kLeftLowerArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder/J_Bip_L_UpperArm/J_Bip_L_LowerArm";
inline constexpr const char* kLeftHandPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder/J_Bip_L_UpperArm/J_Bip_L_LowerArm/"
    "J_Bip_L_Hand";
inline constexpr const char* kRightShoulderPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder";
inline constexpr const char* kRightUpperArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm";
inline constexpr const char* kRightLowerArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm/J_Bip_R_LowerArm";
inline constexpr const char* kRightHandPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm/J_Bip_R_LowerArm/"
    "J_Bip_R_Hand";
inline constexpr const char* kLeftUpperLegPath = "Root/J_Bip_C_Hips/J_Bip_L_UpperLeg";
inline constexpr const char* kLeftLowerLegPath = "Root/J_Bip_C_Hips/J_Bip_L_UpperLeg/J_Bip_L_LowerLeg";
inline constexpr const char* kLeftFootPath = "Root/J_Bip_C_Hips/J_Bip_L_UpperLeg/J_Bip_L_LowerLeg/J_Bip_L_Foot";
inline constexpr const char* kRightUpperLegPath = "Root/J_Bip_C_Hips/J_Bip_R_UpperLeg";
inline constexpr const char* kRightLowerLegPath = "Root/J_Bip_C_Hips/J_Bip_R_UpperLeg/J_Bip_R_LowerLeg";
inline constexpr const char* kRightFootPath = "Root/J_Bip_C_Hips/J_Bip_R_UpperLeg/J_Bip_R_LowerLeg/J_Bip_R_Foot";

// The bones a saved body's pose holds, in the order the save file keeps them.
inline constexpr std::array<const char*, 16> kRagdollBonePaths = {
    kHipsPath,         kRightUpperLegPath, kLeftUpperLegPath, kRightLowerLegPath, kLeftLowerLegPath, kSpinePath,
    kChestPath,        kUpperChestPath,    kLeftShoulderPath, kRightShoulderPath, kLeftUpperArmPath, kRightUpperArmPath,
    kLeftLowerArmPath, kRightLowerArmPath, kNeckPath,         kHeadPath};

// Every bone of the tree, parents before children.
const std::array<const char*, 21>& allBonePaths();

struct RigOptions {
  bool lowDetail = false;  // the distant variant: no face, simpler hair
  bool gloves = false;     // the gloves variant: a "Gloves" holder with a glove on each hand
};

// Builds the bone tree, the body and (for the gloves variant) the gloves under `model`.
void buildCharacterModel(hv::Engine& engine, hv::GameObject& model, const CharacterLook& look, RigOptions options);

// The world position of the top of the head in the rest pose, relative to the model (for
// cameras and tests).
float restHeadTop(const CharacterLook& look);

}  // namespace content::characters
