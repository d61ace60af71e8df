#pragma once
// A humanoid body of connected rigid bodies. Every character model shares one bone hierarchy
// under "Root" (platform/anim/HumanoidBones.h); a ragdoll is any hierarchy with its 16 HumanBone
// bones, each given a body, a capsule or box and a joint to its parent bone.
#include <array>

#include "platform/anim/HumanoidBones.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

class Rigidbody;

struct BonePose {
  Vec3 position;
  Quat rotation;
};
using RagdollPose = std::array<BonePose, kRagdollBoneCount>;

class Ragdoll : public Component {
 public:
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
