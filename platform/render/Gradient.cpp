/*
 * Evaluates a gradient by sampling the colour keys and the alpha keys separately and joining the
 * results. setKeys sorts both lists by time, which the forward search in sample depends on.
 */
#include "platform/render/Gradient.h"

#include <algorithm>

namespace hv {

Gradient::Gradient(Color from, Color to) {
  colors_ = {{from, 0}, {to, 1}};
  alphas_ = {{from.a, 0}, {to.a, 1}};
}

void Gradient::setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
  std::sort(colors.begin(), colors.end(), [](auto& a, auto& b) { return a.time < b.time; });
  std::sort(alphas.begin(), alphas.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // An empty list gets one white or opaque key, because sample reads the first key without
  // checking.
  if (colors.empty()) colors.push_back({Color::white(), 0});
  if (alphas.empty()) alphas.push_back({1, 0});
  colors_ = std::move(colors);
  alphas_ = std::move(alphas);
}

namespace {
template <class K, class V, class Get>
V sample(const std::vector<K>& keys, float t, bool fixed, Get get) {
  // Times before the first key take its value, and times past the last key take the last value.
  if (t <= keys.front().time) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      // Stepped mode takes the key that ends the interval: with keys at 0.2 and 0.6, t = 0.3 gives
      // the one at 0.6. Blending there uses u = 0.1 / 0.4 = 0.25.
      if (fixed) return get(keys[i]);
      float span = keys[i].time - keys[i - 1].time;
      float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      V a = get(keys[i - 1]), b = get(keys[i]);
      return a + (b - a) * u;
    }
  }
  return get(keys.back());
}
// Leaves alpha out of the colour arithmetic, since it has keys of its own.
struct Rgb {
  float r, g, b;
  Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
  Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
  Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};
}  // namespace

Color Gradient::evaluate(float t) const {
  t = clamp01(t);
  bool fixed = mode == Mode::Fixed;
  Rgb c = sample<GradientColorKey, Rgb>(colors_, t, fixed, [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
  float a = sample<GradientAlphaKey, float>(alphas_, t, fixed, [](const GradientAlphaKey& k) { return k.alpha; });
  return {c.r, c.g, c.b, a};
}

}  // namespace hv
