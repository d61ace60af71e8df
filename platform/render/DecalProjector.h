#pragma once
// Projects a material onto whatever lies in its box (blood pools, the sanity decal on the head,
// the shadow blobs under NPCs). The box is `size` wide and high and projects along the object's
// +Z over `size.z` metres, centred on `pivot`. Without a texture the material's colour is drawn
// as a soft round blob.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace hv {

class DecalProjector : public Component {
 public:
  std::shared_ptr<Material> material = Material::create("Decal", Color{0, 0, 0, 0.6f}, "Decal");
  Vec3 size{1, 1, 1};
  Vec3 pivot{0, 0, 0.5f};
  float fadeFactor = 1.0f;  // 0..1, multiplies the alpha
  float drawDistance = 100.0f;
  // World matrix of the unit box [-0.5, 0.5]^3 the decal covers.
  Mat4 boxMatrix() const;
};

}  // namespace hv
