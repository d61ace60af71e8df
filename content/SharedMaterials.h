#pragma once
// Greybox pieces of one colour share one material, so the renderer sets each material once per
// frame however many pieces use it. Keyed by shader, render tag and colour (to 8 bits).
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/render/Material.h"

namespace content {

inline std::shared_ptr<hv::Material> sharedMaterial(const std::string& shader, const std::string& tag, hv::Color c,
                                                    const std::function<void(hv::Material&)>& setup = {}) {
  static std::map<std::tuple<std::string, std::string, std::array<int, 4>>, std::shared_ptr<hv::Material>> cache;
  auto q = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
  auto& m = cache[{shader, tag, {q(c.r), q(c.g), q(c.b), q(c.a)}}];
  if (!m) {
    m = hv::Material::create(shader, c, tag);
    if (setup) setup(*m);
  }
  return m;
}

}  // namespace content
