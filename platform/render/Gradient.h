/*
 * Holds colour and alpha as two independent key lists, which may differ in length and times. An
 * alpha stored inside a colour key has no effect on evaluate unless the two-colour constructor
 * copied it into the alpha keys.
 */
#pragma once
// A colour gradient over 0..1 from colour keys and alpha keys, blended linearly (or stepped).
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct GradientColorKey {
  Color color;
  float time = 0;
};
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;
};

class Gradient {
 public:
  enum class Mode { Blend, Fixed };
  Gradient() = default;
  Gradient(Color from, Color to);
  static Gradient solid(Color c) { return Gradient(c, c); }

  Mode mode = Mode::Blend;
  void setKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
  Color evaluate(float t) const;

 private:
  // Evaluation needs at least one key in each list; these defaults give opaque white throughout.
  std::vector<GradientColorKey> colors_{{Color::white(), 0}, {Color::white(), 1}};
  std::vector<GradientAlphaKey> alphas_{{1, 0}, {1, 1}};
};

}  // namespace hv
