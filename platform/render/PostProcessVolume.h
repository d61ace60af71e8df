#pragma once
// A global post-processing volume: the renderer applies the profile of the enabled volume with
// the highest priority.
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/PostProcessProfile.h"

namespace hv {

class PostProcessVolume : public Component {
 public:
  bool isGlobal = true;
  float weight = 1.0f;
  float priority = 0;
  std::shared_ptr<PostProcessProfile> profile = std::make_shared<PostProcessProfile>();

  // The volume the renderer uses this frame, or null.
  static PostProcessVolume* active(Engine& e);
};

}  // namespace hv
