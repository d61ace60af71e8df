#pragma once
// Ground with grass: a flat field of `size` (x by z metres, from the object's position) and
// grass blades scattered over it. The settings' grass options set how dense the blades grow
// (0..1) and how far from the camera they are drawn (metres).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"

namespace hv {

class Terrain : public Component {
 public:
  Vec3 size{100, 0, 100};
  std::shared_ptr<Material> groundMaterial = Material::create("Lit", {0.36f, 0.48f, 0.28f}, "Ground");
  std::shared_ptr<Material> grassMaterial = Material::create("Lit", {0.42f, 0.62f, 0.30f}, "Grass");
  float detailObjectDensity = 1.0f;
  float detailObjectDistance = 40.0f;
  float bladesPerSquareMetre = 2.0f;
  float bladeHeight = 0.35f;

  // World positions and heights of the blades within the drawing distance of `eye`, at most
  // `cap` of them; the same ground always grows the same blades.
  struct Blade {
    Vec3 position;
    float height;
    float yawDeg;
  };
  std::vector<Blade> bladesNear(const Vec3& eye, std::size_t cap = 20000) const;

  static Terrain* active();
};

}  // namespace hv
