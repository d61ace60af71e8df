/*
 * Stores a ragdoll's bones as world poses in the order of kRagdollBonePaths and puts them back by
 * the same index.
 */
#include "core/RagdollSavingModule.h"

#include "platform/core/GameObject.h"

std::vector<PosAndRot> RagdollSavingModule::GetRagdollTransformInfo(hv::Transform& ragdollTransform) {
  std::vector<PosAndRot> out;
  out.reserve(hv::kRagdollBoneCount);
  for (const char* path : hv::humanoid::kRagdollBonePaths) {
    hv::Transform* bone = ragdollTransform.find(path);
    // A missing bone stores the root's pose, which keeps later entries at their index.
    hv::Transform& t = bone ? *bone : ragdollTransform;
    out.emplace_back(t.position(), t.rotation());
  }
  return out;
}

void RagdollSavingModule::SetRagdollTransformInfo(hv::Transform& ragdollTransform, const std::vector<PosAndRot>& info) {
  // A shorter list poses only its first bones.
  for (std::size_t i = 0; i < info.size() && i < hv::humanoid::kRagdollBonePaths.size(); ++i)
    if (hv::Transform* bone = ragdollTransform.find(hv::humanoid::kRagdollBonePaths[i]))
      bone->setPositionAndRotation(info[i].pos, info[i].rot);
}
