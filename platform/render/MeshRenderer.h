#pragma once
// Draws a mesh with one material per sub-mesh slot (a mesh has one slot; extra materials draw
// the same triangles again, as extra passes do). Its render layer is the object's layer, which
// the camera's culling mask filters.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"
#include "platform/render/Mesh.h"

namespace hv {

enum class ShadowCasting { Off, On, ShadowsOnly };

class MeshRenderer : public Component {
 public:
  std::shared_ptr<Mesh> mesh;
  ShadowCasting shadowCasting = ShadowCasting::On;
  bool receiveShadows = true;

  // The shared materials: changing one changes every renderer that holds it.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); instanced_.assign(materials_.size(), false); }
  std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
  void setSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own materials: on first use each shared one is copied ("<name> (Instance)")
  // and the copy replaces it here only.
  std::vector<std::shared_ptr<Material>> materials();
  std::shared_ptr<Material> material();
  void setMaterials(std::vector<std::shared_ptr<Material>> m) { setSharedMaterials(std::move(m)); }

  void setPropertyBlock(const MaterialPropertyBlock& b) { block_ = b; }
  void getPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }
  bool hasPropertyBlock() const { return !block_.isEmpty(); }

  int layer() const;
  // World-space box of the mesh under the object's transform.
  Bounds worldBounds() const;
  // The same for this frame's local-to-world matrix, when the caller holds it already.
  Bounds worldBounds(const Mat4& localToWorld) const;
  // Hidden by a level-of-detail group this frame (set by the group, read by the renderer).
  bool culledByLod = false;

 private:
  void instance(std::size_t i);
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> instanced_;
  MaterialPropertyBlock block_;
};

}  // namespace hv
