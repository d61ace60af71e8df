/*
 * Stores material properties in maps keyed by name and derives the draw queue from them. Lookups
 * return the caller's fallback for a missing name and add nothing to the maps. Setters take effect
 * at the next renderQueue() call, since its result is not cached.
 */
#include "platform/render/Material.h"

namespace hv {

Material::Material(std::string shader, std::string n) : name(std::move(n)), shader_(std::move(shader)) {
  colors_["_Color"] = Color::white();
}

std::shared_ptr<Material> Material::create(std::string shader, Color color, std::string name) {
  auto m = std::make_shared<Material>(std::move(shader), std::move(name));
  m->setColor(color);
  return m;
}

std::shared_ptr<Material> Material::clone(std::string newName) const {
  // The copy takes keywords, tags and any explicit queue along; an empty newName keeps the old
  // name.
  auto m = std::make_shared<Material>(*this);
  if (!newName.empty()) m->name = std::move(newName);
  return m;
}

bool Material::hasOutline() const { return shader_.find("Outline") != std::string::npos; }

float Material::getFloat(const std::string& prop, float fallback) const {
  auto it = floats_.find(prop);
  return it == floats_.end() ? fallback : it->second;
}

Color Material::getColor(const std::string& prop, Color fallback) const {
  auto it = colors_.find(prop);
  return it == colors_.end() ? fallback : it->second;
}

std::string Material::getTag(const std::string& tag, const std::string& fallback) const {
  auto it = tags_.find(tag);
  return it == tags_.end() ? fallback : it->second;
}

int Material::renderQueue() const {
  // A queue set by hand wins over everything below; a negative value means derive it.
  if (renderQueue_ >= 0) return renderQueue_;
  std::string rt = getTag("RenderType");
  // The order of these tests matters. Blending beats alpha testing, and alpha testing beats the
  // shader name, so a "Sprite" with "_AlphaClip" 1 gets 2450 while one without gets 3000.
  if (rt == "Transparent" || getFloat("_Surface", 0) >= 0.5f) return 3000;
  if (rt == "TransparentCutout" || isAlphaTested() || getFloat("_AlphaClip", 0) >= 0.5f) return 2450;
  if (shader_ == "Particle" || shader_ == "Sprite" || shader_ == "Decal") return 3000;
  return 2000;
}

}  // namespace hv
