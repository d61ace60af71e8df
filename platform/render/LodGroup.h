#pragma once
// Level-of-detail group: level i shows its renderers while the object's height on screen (as a
// fraction of the screen height) is above that level's transition height; below the last
// level everything is culled. The renderer asks for the level each frame.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/MeshRenderer.h"

namespace hv {

class Camera;

struct Lod {
  float screenRelativeTransitionHeight = 0.5f;
  std::vector<Ref<MeshRenderer>> renderers;
};

class LodGroup : public Component {
 public:
  float size = 1.0f;  // world size of the object at scale 1
  Vec3 localReferencePoint{};
  std::vector<Lod> lods;
  int forcedLod = -1;  // >= 0 forces that level

  void setLods(std::vector<Lod> l) { lods = std::move(l); }
  int lodCount() const { return static_cast<int>(lods.size()); }
  // Screen-relative height of the group seen from the camera (0..). `bias` > 1 keeps detail longer.
  float relativeHeight(const Camera& cam, float bias = 1.0f) const;
  // The level for that camera, or lodCount() when culled.
  int currentLod(const Camera& cam, float bias = 1.0f) const;
  // Marks the renderers of every level but the shown one as culled by level of detail.
  int apply(const Camera& cam, float bias = 1.0f);
};

}  // namespace hv
