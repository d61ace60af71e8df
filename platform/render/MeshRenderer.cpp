/*
 * Holds a renderer's materials and computes its world box. Slots in materials_ and instanced_ run
 * in parallel: a flag is true once the slot holds this renderer's own clone, which material() and
 * materials() make on demand through instance(). Both lists must change together, or instance()
 * would index past the shorter one.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"

namespace hv {

void MeshRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty()) {
    materials_.push_back(std::move(m));
    instanced_.push_back(false);
  } else {
    materials_[0] = std::move(m);
    // Clearing the flag makes the next material() clone the new material instead of handing out
    // the shared object.
    instanced_[0] = false;
  }
}

void MeshRenderer::instance(std::size_t i) {
  if (i >= materials_.size() || instanced_[i] || !materials_[i]) return;
  materials_[i] = materials_[i]->clone(materials_[i]->name + " (Instance)");
  instanced_[i] = true;
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) instance(i);
  return materials_;
}

std::shared_ptr<Material> MeshRenderer::material() {
  if (materials_.empty()) return nullptr;
  instance(0);
  return materials_[0];
}

int MeshRenderer::layer() const { return gameObject().layer(); }

Bounds MeshRenderer::worldBounds() const {
  if (!mesh) return {transform().position(), {}};
  return worldBounds(transform().localToWorldMatrix());
}

// A unit box (extents 0.5) turned 45 degrees about Y gets x and z extents of 0.5 * 0.707 + 0.5 *
// 0.707, about 0.707, while y stays 0.5.
Bounds MeshRenderer::worldBounds(const Mat4& m) const {
  if (!mesh) return {transform().position(), {}};
  const Bounds& b = mesh->bounds();
  Vec3 c = m.transformPoint(b.center);
  // Extents of a transformed box: the absolute matrix applied to the local extents.
  Vec3 e{std::fabs(m.at(0, 0)) * b.extents.x + std::fabs(m.at(0, 1)) * b.extents.y + std::fabs(m.at(0, 2)) * b.extents.z,
         std::fabs(m.at(1, 0)) * b.extents.x + std::fabs(m.at(1, 1)) * b.extents.y + std::fabs(m.at(1, 2)) * b.extents.z,
         std::fabs(m.at(2, 0)) * b.extents.x + std::fabs(m.at(2, 1)) * b.extents.y + std::fabs(m.at(2, 2)) * b.extents.z};
  return {c, e};
}

}  // namespace hv
