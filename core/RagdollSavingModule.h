#pragma once
// Captures and restores the world pose of the 16 bones a ragdoll gives a body, found under the
// ragdoll's root by their child paths, in the order a saved body keeps them.
#include <string>
#include <vector>

#include "core/SaveInfo.h"
#include "platform/anim/HumanoidBones.h"

namespace hv {
class Transform;
}

class RagdollSavingModule {
 public:
  static inline const std::string rightLowerArmHierarchyName = hv::humanoid::kRightLowerArmPath;
  static inline const std::string rightUpperArmHierarchyName = hv::humanoid::kRightUpperArmPath;
  static inline const std::string rightShoulderHierarchyName = hv::humanoid::kRightShoulderPath;
  static inline const std::string leftLowerArmHierarchyName = hv::humanoid::kLeftLowerArmPath;
  static inline const std::string leftUpperArmHierarchyName = hv::humanoid::kLeftUpperArmPath;
  static inline const std::string leftShoulderHierarchyName = hv::humanoid::kLeftShoulderPath;
  static inline const std::string upperChestHierarchyName = hv::humanoid::kUpperChestPath;
  static inline const std::string neckHierarchyName = hv::humanoid::kNeckPath;
  static inline const std::string headHierarchyName = hv::humanoid::kHeadPath;
  static inline const std::string chestHierarchyName = hv::humanoid::kChestPath;
  static inline const std::string spineHierarchyName = hv::humanoid::kSpinePath;
  static inline const std::string leftLowerLegHierarchyName = hv::humanoid::kLeftLowerLegPath;
  static inline const std::string leftUpperLegHierarchyName = hv::humanoid::kLeftUpperLegPath;
  static inline const std::string rightLowerLegHierarchyName = hv::humanoid::kRightLowerLegPath;
  static inline const std::string rightUpperLegHierarchyName = hv::humanoid::kRightUpperLegPath;
  static inline const std::string hipsHierarchyName = hv::humanoid::kHipsPath;

  // One pose per bone in the saved order; a bone the ragdoll lacks is saved as the root's pose.
  static std::vector<PosAndRot> GetRagdollTransformInfo(hv::Transform& ragdollTransform);
  // Entries 0 to 15 onto the same bones; a missing bone, or entries past the end, are left out.
  static void SetRagdollTransformInfo(hv::Transform& ragdollTransform, const std::vector<PosAndRot>& info);
  static float R(float v) { return PosAndRot::R(v); }
};
