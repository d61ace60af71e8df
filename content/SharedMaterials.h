#pragma once
// Greybox pieces of one colour share one material, so the renderer sets each material once per
// frame however many pieces use it. Keyed by shader, render tag and colour (to 8 bits), and kept
// per engine: a material one run changes never shows in another.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/render/Material.h"

namespace content {

struct SharedMaterialCache {
  std::map<std::tuple<std::string, std::string, std::array<int, 4>>, std::shared_ptr<hv::Material>> materials;
};

inline std::shared_ptr<hv::Material> sharedMaterial(hv::Engine& e, const std::string& shader, const std::string& tag, hv::Color c,
                                                    const std::function<void(hv::Material&)>& setup = {}) {
  auto& cache = e.local<SharedMaterialCache>().materials;
  auto q = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  auto& m = cache[{shader, tag, {q(c.r), q(c.g), q(c.b), q(c.a)}}];
  if (!m) {
    m = hv::Material::create(shader, c, tag);
    if (setup) setup(*m);
  }
  return m;
}

}  // namespace content
