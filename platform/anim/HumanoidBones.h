/*
 * Compile-time tables tying each bone's name to its full path. bonePath uses a HumanBone value as
 * an index into kRagdollBonePaths, so the enum, kRagdollBoneCount and that array have to change
 * together. kAllBones is the wider list, with the root, hands and feet that the ragdoll leaves
 * out. Paths are written out in full rather than built from the names, so renaming a bone means
 * editing its name and every path that runs through it.
 */
#pragma once
// The humanoid bone tree every character model, ragdoll and clothing rig shares: the name of each
// bone's object and its path below the model's object. Models, ragdolls, the animation clips and
// the game find bones by these, and clothing bones are merged onto the character bone of the same
// name, so each is written down once, here.
#include <array>

namespace hv {

// The bones a ragdoll gives a body, in the order a saved body's pose keeps them.
enum class HumanBone {
  // Values count up from 0, so inserting or moving an entry shifts the index of those after it,
  // and poses saved in the old order would land on the wrong bones.
  Hips,
  // The legs list right before left, but the shoulders and arms below list left before right, so
  // code cannot assume one order of sides.
  RightUpperLeg,
  LeftUpperLeg,
  RightLowerLeg,
  LeftLowerLeg,
  Spine,
  Chest,
  UpperChest,
  LeftShoulder,
  RightShoulder,
  LeftUpperArm,
  RightUpperArm,
  LeftLowerArm,
  RightLowerArm,
  Neck,
  Head
};
// Head is 15, hence 16. Raising this without adding a path still compiles and leaves a null entry
// at the end of kRagdollBonePaths.
constexpr int kRagdollBoneCount = 16;

namespace humanoid {

// The bone tree's own root, the first child of a model.
inline constexpr const char* kRoot = "Root";

// The letter after J_Bip_ gives the side: C for the centre line, L for left, R for right.
inline constexpr const char* kHips = "J_Bip_C_Hips";
inline constexpr const char* kSpine = "J_Bip_C_Spine";
inline constexpr const char* kChest = "J_Bip_C_Chest";
inline constexpr const char* kUpperChest = "J_Bip_C_UpperChest";
inline constexpr const char* kNeck = "J_Bip_C_Neck";
// AvatarLookAtHead::head searches for this name when no head has been set.
inline constexpr const char* kHead = "J_Bip_C_Head";
inline constexpr const char* kLeftShoulder = "J_Bip_L_Shoulder";
inline constexpr const char* kLeftUpperArm = "J_Bip_L_UpperArm";
inline constexpr const char* kLeftLowerArm = "J_Bip_L_LowerArm";
// Hands and feet have a name and a path but no HumanBone value, so bonePath cannot return them.
inline constexpr const char* kLeftHand = "J_Bip_L_Hand";
inline constexpr const char* kRightShoulder = "J_Bip_R_Shoulder";
inline constexpr const char* kRightUpperArm = "J_Bip_R_UpperArm";
inline constexpr const char* kRightLowerArm = "J_Bip_R_LowerArm";
inline constexpr const char* kRightHand = "J_Bip_R_Hand";
inline constexpr const char* kLeftUpperLeg = "J_Bip_L_UpperLeg";
inline constexpr const char* kLeftLowerLeg = "J_Bip_L_LowerLeg";
inline constexpr const char* kLeftFoot = "J_Bip_L_Foot";
inline constexpr const char* kRightUpperLeg = "J_Bip_R_UpperLeg";
inline constexpr const char* kRightLowerLeg = "J_Bip_R_LowerLeg";
inline constexpr const char* kRightFoot = "J_Bip_R_Foot";

// Paths begin at the root bone and leave out the model object's own name, so they are looked up
// from the model's object.
inline constexpr const char* kHipsPath = "Root/J_Bip_C_Hips";
inline constexpr const char* kSpinePath = "Root/J_Bip_C_Hips/J_Bip_C_Spine";
inline constexpr const char* kChestPath = "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest";
inline constexpr const char* kUpperChestPath = "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest";
// The neck and both shoulders branch from the upper chest, so all the head and arm paths share
// this beginning.
inline constexpr const char* kNeckPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_C_Neck";
inline constexpr const char* kHeadPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_C_Neck/J_Bip_C_Head";
inline constexpr const char* kLeftShoulderPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder";
inline constexpr const char* kLeftUpperArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder/J_Bip_L_UpperArm";
// Adjacent literals are joined without a separator, so the slash at the end of each piece is
// needed.
inline constexpr const char* kLeftLowerArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder/J_Bip_L_UpperArm/"
    "J_Bip_L_LowerArm";
inline constexpr const char* kLeftHandPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_L_Shoulder/J_Bip_L_UpperArm/"
    "J_Bip_L_LowerArm/"
    "J_Bip_L_Hand";
inline constexpr const char* kRightShoulderPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder";
inline constexpr const char* kRightUpperArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm";
inline constexpr const char* kRightLowerArmPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm/"
    "J_Bip_R_LowerArm";
inline constexpr const char* kRightHandPath =
    "Root/J_Bip_C_Hips/J_Bip_C_Spine/J_Bip_C_Chest/J_Bip_C_UpperChest/J_Bip_R_Shoulder/J_Bip_R_UpperArm/"
    "J_Bip_R_LowerArm/"
    "J_Bip_R_Hand";
// The legs hang directly from the hips, so their paths skip the spine and turning the spine does
// not move them.
inline constexpr const char* kLeftUpperLegPath = "Root/J_Bip_C_Hips/J_Bip_L_UpperLeg";
inline constexpr const char* kLeftLowerLegPath = "Root/J_Bip_C_Hips/J_Bip_L_UpperLeg/J_Bip_L_LowerLeg";
inline constexpr const char* kLeftFootPath = "Root/J_Bip_C_Hips/J_Bip_L_UpperLeg/J_Bip_L_LowerLeg/J_Bip_L_Foot";
inline constexpr const char* kRightUpperLegPath = "Root/J_Bip_C_Hips/J_Bip_R_UpperLeg";
inline constexpr const char* kRightLowerLegPath = "Root/J_Bip_C_Hips/J_Bip_R_UpperLeg/J_Bip_R_LowerLeg";
inline constexpr const char* kRightFootPath = "Root/J_Bip_C_Hips/J_Bip_R_UpperLeg/J_Bip_R_LowerLeg/J_Bip_R_Foot";

// The ragdoll's bones in HumanBone order.
inline constexpr std::array<const char*, kRagdollBoneCount> kRagdollBonePaths = {
    kHipsPath,         kRightUpperLegPath, kLeftUpperLegPath, kRightLowerLegPath, kLeftLowerLegPath, kSpinePath,
    kChestPath,        kUpperChestPath,    kLeftShoulderPath, kRightShoulderPath, kLeftUpperArmPath, kRightUpperArmPath,
    kLeftLowerArmPath, kRightLowerArmPath, kNeckPath,         kHeadPath};

// HumanBone::Neck is 14 and gives kNeckPath. The index is not checked at run time, so a number
// read from elsewhere must be within 0 to 15 before it is cast to HumanBone.
inline constexpr const char* bonePath(HumanBone b) { return kRagdollBonePaths[static_cast<int>(b)]; }

// Both pointers lead to string literals, which live as long as the program and are never freed.
// The table below holds 21 of these: the 16 ragdoll bones, the root, two hands and two feet.
struct Bone {
  const char* name;
  const char* path;
};

// Every bone of the tree, the root first and parents before children.
inline constexpr std::array<Bone, 21> kAllBones = {{
    {kRoot, kRoot},
    {kHips, kHipsPath},
    {kSpine, kSpinePath},
    {kChest, kChestPath},
    {kUpperChest, kUpperChestPath},
    {kNeck, kNeckPath},
    {kHead, kHeadPath},
    {kLeftShoulder, kLeftShoulderPath},
    {kLeftUpperArm, kLeftUpperArmPath},
    {kLeftLowerArm, kLeftLowerArmPath},
    {kLeftHand, kLeftHandPath},
    {kRightShoulder, kRightShoulderPath},
    {kRightUpperArm, kRightUpperArmPath},
    {kRightLowerArm, kRightLowerArmPath},
    {kRightHand, kRightHandPath},
    {kLeftUpperLeg, kLeftUpperLegPath},
    {kLeftLowerLeg, kLeftLowerLegPath},
    {kLeftFoot, kLeftFootPath},
    {kRightUpperLeg, kRightUpperLegPath},
    {kRightLowerLeg, kRightLowerLegPath},
    {kRightFoot, kRightFootPath},
}};

}  // namespace humanoid
}  // namespace hv
