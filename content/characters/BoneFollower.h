#pragma once
// Keeps an object on a bone's world pose after the bones have moved for the frame. Clothing
// pieces that can be put on and taken off (the gloves) live outside the bone tree, so that
// switching their holder off hides them all, and follow their bones with this.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"

namespace content::characters {

class BoneFollower : public hv::Component {
 public:
  hv::Ref<hv::GameObject> bone;
  hv::Vec3 offset{};  // in the bone's frame
  void follow();
  void start() override { follow(); }
  void lateUpdate() override { follow(); }
};

}  // namespace content::characters
