#pragma once
// A float along keyframes, held flat before the first and after the last key.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hv {

enum class CurveInterpolation { Linear, Constant, Smooth };

struct CurveKey {
  float time = 0;
  float value = 0;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<CurveKey> keys, CurveInterpolation mode = CurveInterpolation::Linear);
  static AnimationCurve linear(float t0, float v0, float t1, float v1) { return AnimationCurve({{t0, v0}, {t1, v1}}); }
  // [[time, value], ...] or [{"time": t, "value": v}, ...]; false, with `error`, for anything else.
  static bool fromJson(const nlohmann::json& keys, CurveInterpolation mode, AnimationCurve& out, std::string& error);

  float evaluate(float time) const;
  void addKey(float time, float value);
  const std::vector<CurveKey>& keys() const { return keys_; }
  float lastTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }
  CurveInterpolation interpolation() const { return mode_; }

 private:
  std::vector<CurveKey> keys_;  // sorted by time
  CurveInterpolation mode_ = CurveInterpolation::Linear;
};

}  // namespace hv
