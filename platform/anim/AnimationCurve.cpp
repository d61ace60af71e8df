#include "platform/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace hv {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys, CurveInterpolation mode) : keys_(std::move(keys)), mode_(mode) {
  std::stable_sort(keys_.begin(), keys_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

bool AnimationCurve::fromJson(const nlohmann::json& keys, CurveInterpolation mode, AnimationCurve& out, std::string& error) {
  if (!keys.is_array() || keys.empty()) {
    error = "a curve has no keys";
    return false;
  }
  std::vector<CurveKey> ks;
  auto finite = [](const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
  for (const auto& k : keys) {
    if (k.is_array() && k.size() == 2 && finite(k[0]) && finite(k[1])) {
      ks.push_back({k[0].get<float>(), k[1].get<float>()});
    } else if (k.is_object() && k.contains("time") && k.contains("value") && finite(k["time"]) && finite(k["value"])) {
      ks.push_back({k["time"].get<float>(), k["value"].get<float>()});
    } else {
      error = "a curve key is not [time, value]";
      return false;
    }
  }
  out = AnimationCurve(std::move(ks), mode);
  return true;
}

void AnimationCurve::addKey(float time, float value) {
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(it, {time, value});
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
  auto lo = hi - 1;
  float span = hi->time - lo->time;
  float u = span > 0 ? (time - lo->time) / span : 1.0f;
  switch (mode_) {
    case CurveInterpolation::Constant: return lo->value;
    case CurveInterpolation::Smooth: u = u * u * (3 - 2 * u); break;
    case CurveInterpolation::Linear: break;
  }
  return lo->value + (hi->value - lo->value) * u;
}

}  // namespace hv
