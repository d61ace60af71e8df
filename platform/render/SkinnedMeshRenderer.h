#pragma once
// The renderer of a character's body, face and hair. Characters are built of rigid parts per
// bone for now, so it draws like a mesh renderer; what sets it apart is where the game looks
// for the materials it swaps (outline variants, blood, the burned material).
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace hv {

class GameObject;

class SkinnedMeshRenderer : public MeshRenderer {
 public:
  Ref<GameObject> rootBone;
  // Keeps updating while off screen (the animator's culling mode decides animation itself).
  bool updateWhenOffscreen = false;
};

}  // namespace hv
