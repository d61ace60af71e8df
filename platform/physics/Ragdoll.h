#pragma once
// A humanoid body of connected rigid bodies. Every character model shares one bone hierarchy
// under "Root"; a ragdoll is any hierarchy with the 16 bones below, each given a body, a
// capsule or box and a joint to its parent bone.
#include <array>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

class Rigidbody;

enum class HumanBone {
  Hips, RightUpperLeg, LeftUpperLeg, RightLowerLeg, LeftLowerLeg, Spine, Chest, UpperChest,
  LeftShoulder, RightShoulder, LeftUpperArm, RightUpperArm, LeftLowerArm, RightLowerArm, Neck, Head,
};
constexpr int kRagdollBoneCount = 16;

struct BonePose {
  Vec3 position;
  Quat rotation;
};
using RagdollPose = std::array<BonePose, kRagdollBoneCount>;

class Ragdoll : public Component {
 public:
  // The path of each bone below the ragdoll's root object, in HumanBone order.
  static const std::array<std::string_view, kRagdollBoneCount>& bonePaths();
  static std::string_view bonePath(HumanBone b) { return bonePaths()[static_cast<int>(b)]; }

  // Adds bodies, shapes and joints to the bones found under `root` and a Ragdoll to `root`
  // (reused when it has one). Bones that are missing are skipped and logged; their children
  // join the nearest parent bone that exists. The bodies share `totalMass` (kg).
  static Ragdoll* build(GameObject& root, float totalMass = 50.0f);

  // The bone under this object (null when the hierarchy lacks it).
  Transform* bone(HumanBone b) const;
  Rigidbody* body(HumanBone b) const;

  // World pose of each bone, in HumanBone order; a missing bone reads as the root's pose.
  RagdollPose worldPose() const;
  // Puts each bone at the given world pose (missing bones are skipped) and stops the bodies.
  void setWorldPose(const RagdollPose& pose);
  // Takes the pose of another hierarchy with the same bone paths (an animated model) bone by
  // bone, and gives every body `velocity`.
  void copyPoseFrom(const Transform& sourceRoot, const Vec3& velocity = {});
  // The same, matching children by index instead of by name, down the whole hierarchy as far
  // as both sides have children.
  static void copyPoseByIndex(const Transform& source, Transform& destination, const Vec3& velocity = {});

  void setKinematic(bool kinematic);
  void setVelocity(const Vec3& v);
};

}  // namespace hv
