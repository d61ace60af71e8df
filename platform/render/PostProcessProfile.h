#pragma once
// The effects a post-processing volume carries. A profile holds at most one of each effect;
// an effect draws only while it is active, and the whole chain only while the volume is
// enabled and the camera renders post-processing.
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/TextureCurve.h"

namespace hv {

struct VolumeEffect {
  virtual ~VolumeEffect() = default;
  bool active = true;
};

struct Bloom : VolumeEffect {
  float threshold = 1.0f;
  float intensity = 0.35f;
  float scatter = 0.7f;
  Color tint = Color::white();
};

struct DepthOfField : VolumeEffect {
  // Sharp up to `start` metres from the camera, fully blurred from `end` on.
  float gaussianStart = 10.0f;
  float gaussianEnd = 40.0f;
  float maxRadius = 1.0f;  // 0.5 to 1.5
};

struct ColorAdjustments : VolumeEffect {
  float postExposure = 0;  // EV
  float contrast = 0;      // -100..100
  Color colorFilter = Color::white();
  float hueShift = 0;      // -180..180
  float saturation = 0;    // -100..100
};

// (r, g, b) tint and `a` as the overall offset, as the colour wheels give them.
struct LiftGammaGain : VolumeEffect {
  Color lift{1, 1, 1, 0};
  Color gamma{1, 1, 1, 0};
  Color gain{1, 1, 1, 0};
};

struct WhiteBalance : VolumeEffect {
  float temperature = 0;  // -100..100
  float tint = 0;         // -100..100
};

struct ColorCurves : VolumeEffect {
  // Saturation multiplier by hue: 0.5 keeps the colour, 0 greys it, 1 doubles it.
  TextureCurve hueVsSat{{}, 0.5f, true};
  bool hueVsSatOverride = true;  // without the override the curve has no effect
};

class PostProcessProfile {
 public:
  template <class T>
  T* get() const {
    for (auto& e : effects_)
      if (auto* t = dynamic_cast<T*>(e.get())) return t;
    return nullptr;
  }
  template <class T>
  bool tryGet(T*& out) const { out = get<T>(); return out != nullptr; }
  template <class T>
  bool has() const { return get<T>() != nullptr; }
  template <class T>
  T& add() {
    if (T* t = get<T>()) return *t;
    auto p = std::make_unique<T>();
    T& r = *p;
    effects_.push_back(std::move(p));
    return r;
  }
  template <class T>
  void remove() {
    for (auto it = effects_.begin(); it != effects_.end(); ++it)
      if (dynamic_cast<T*>(it->get())) { effects_.erase(it); return; }
  }

  // The game's usual grade: every effect present, with a hue-versus-saturation curve of four
  // neutral keys (keys 1 and 2 are the ones the sanity feedback moves).
  static std::shared_ptr<PostProcessProfile> makeDefault();

 private:
  std::vector<std::unique_ptr<VolumeEffect>> effects_;
};

}  // namespace hv
