#pragma once
// A flat picture in the world (the heart-rate blip, the fill circles over NPCs): a quad of
// `size` in the object's XY plane facing -Z, tinted by `color`. The "RadialFill" shader draws
// only the arc given by the float "_Arc1" (degrees) from the material or the property block.
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace hv {

class SpriteRenderer : public Component {
 public:
  std::string sprite;  // resource path of the picture; empty draws a plain rectangle
  Color color = Color::white();
  Vec2 size{1, 1};
  bool flipX = false, flipY = false;
  int sortingOrder = 0;
  std::shared_ptr<Material> material = Material::create("Sprite", Color::white(), "Sprite");

  void setPropertyBlock(const MaterialPropertyBlock& b) { block_ = b; }
  void getPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

 private:
  MaterialPropertyBlock block_;
};

}  // namespace hv
