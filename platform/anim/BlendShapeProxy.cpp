/*
 * Keeps only presets with a weight above 0, so value reads a missing preset as 0 and setting 0
 * erases the entry.
 */
#include "platform/anim/BlendShapeProxy.h"

#include <cmath>

#include "platform/core/Math.h"

namespace hv {

void BlendShapeProxy::setValue(std::string_view preset, float weight) {
  edit_ = nextEdit();
  // NaN and infinity count as 0 and so remove the preset.
  float w = std::isfinite(weight) ? clamp01(weight) : 0.0f;
  auto it = values_.find(preset);
  if (w <= 0) {
    if (it != values_.end()) values_.erase(it);
    return;
  }
  if (it != values_.end()) it->second = w;
  else values_.emplace(std::string(preset), w);
}

float BlendShapeProxy::value(std::string_view preset) const {
  auto it = values_.find(preset);
  return it == values_.end() ? 0.0f : it->second;
}

}  // namespace hv
