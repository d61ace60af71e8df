/*
 * Holds a float curve as keys in ascending time and evaluates it between them. The constructor
 * sorts, addKey() inserts in place, and evaluate() relies on that order for its binary search.
 * fromJson() assigns the new curve only once every key has parsed, so a failure leaves `out` as it
 * was.
 */
#include "platform/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "platform/data/JsonNumbers.h"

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
  for (const auto& k : keys) {
    CurveKey key;
    if (k.is_array() && k.size() == 2 && json_numbers::toFloat(k[0], key.time) && json_numbers::toFloat(k[1], key.value)) {
      ks.push_back(key);
    } else if (k.is_object() && k.contains("time") && k.contains("value") && json_numbers::toFloat(k["time"], key.time) &&
               json_numbers::toFloat(k["value"], key.value)) {
      ks.push_back(key);
    } else {
      error = "a curve key is not [time, value] of finite numbers";
      return false;
    }
  }
  out = AnimationCurve(std::move(ks), mode);
  return true;
}

// The key goes in after those of the same time, where the constructor's stable sort would put a
// key listed last.
void AnimationCurve::addKey(float time, float value) {
  auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
  keys_.insert(it, {time, value});
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Written so a time that is not a number lands on the first key instead of past the last.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const CurveKey& k) { return t < k.time; });
  auto lo = hi - 1;
  float span = hi->time - lo->time;
  float u = span > 0 ? (time - lo->time) / span : 1.0f;
  // Between keys (1, 10) and (3, 20), time 1.5 gives u = 0.25: Linear returns 12.5, Smooth eases u
  // to 0.15625 and returns 11.5625, and Constant stays at 10 until time 3 is reached.
  switch (mode_) {
    case CurveInterpolation::Constant: return lo->value;
    case CurveInterpolation::Smooth: u = u * u * (3 - 2 * u); break;
    case CurveInterpolation::Linear: break;
  }
  return lo->value + (hi->value - lo->value) * u;
}

}  // namespace hv
