/*
 * Collects float and colour overrides in two maps keyed by property name. Setting a name again
 * replaces its value, and the same name may exist in both maps without conflict. Only names that
 * were set count as overrides.
 */
#pragma once
// Per-renderer overrides of material properties: the renderer draws with the material's values
// replaced by these, without touching the shared material.
#include <map>
#include <string>

#include "platform/core/Math.h"

namespace hv {

class MaterialPropertyBlock {
 public:
  void setFloat(const std::string& prop, float v) { floats_[prop] = v; }
  void setColor(const std::string& prop, const Color& c) { colors_[prop] = c; }
  // Returns the fallback without inserting it, so reading a property does not turn it into an
  // override.
  float getFloat(const std::string& prop, float fallback = 0) const {
    auto it = floats_.find(prop);
    return it == floats_.end() ? fallback : it->second;
  }
  Color getColor(const std::string& prop, Color fallback = Color::white()) const {
    auto it = colors_.find(prop);
    return it == colors_.end() ? fallback : it->second;
  }
  // Tells an override apart from a fallback that happens to have the same value.
  bool hasFloat(const std::string& prop) const { return floats_.count(prop) != 0; }
  bool hasColor(const std::string& prop) const { return colors_.count(prop) != 0; }
  bool isEmpty() const { return floats_.empty() && colors_.empty(); }
  void clear() { floats_.clear(); colors_.clear(); }
  // The reference shows later changes to the block, and clear() empties what it refers to.
  const std::map<std::string, float>& floats() const { return floats_; }
  const std::map<std::string, Color>& colors() const { return colors_; }

 private:
  std::map<std::string, float> floats_;
  std::map<std::string, Color> colors_;
};

}  // namespace hv
