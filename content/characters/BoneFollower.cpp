/*
 * Puts the object at the bone's transformed offset and rotation, or leaves it alone without a live
 * bone.
 */
#include "content/characters/BoneFollower.h"

namespace content::characters {

void BoneFollower::follow() {
  hv::GameObject* b = bone.live();
  if (!b) return;
  const hv::Transform& t = b->transform();
  transform().setPositionAndRotation(t.transformPoint(offset), t.rotation());
}

}  // namespace content::characters
