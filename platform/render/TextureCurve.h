#pragma once
// A curve of keys over 0..1 (hue, luminance or a channel) as the colour-curves effect uses it:
// keys with time, value and tangents, evaluated as cubic Hermite segments. The renderer bakes
// the curve into a lookup texture and bakes it again after `setDirty()` or a key change.
#include <cstdint>
#include <vector>

namespace hv {

struct TextureCurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

class TextureCurve {
 public:
  TextureCurve() = default;
  // `zeroValue` is what the curve reads with no keys (0.5 for hue-versus-saturation: no change).
  TextureCurve(std::vector<TextureCurveKey> keys, float zeroValue, bool loop);

  int length() const { return static_cast<int>(keys_.size()); }
  const TextureCurveKey& key(int i) const { return keys_.at(static_cast<std::size_t>(i)); }
  // Replaces key i (kept in time order); returns its new index.
  int moveKey(int index, const TextureCurveKey& k);
  int addKey(float time, float value);
  const std::vector<TextureCurveKey>& keys() const { return keys_; }

  float evaluate(float t) const;
  void setDirty() { version_++; }
  std::uint64_t version() const { return version_; }
  bool loop() const { return loop_; }
  float zeroValue() const { return zero_; }

 private:
  void sort();
  std::vector<TextureCurveKey> keys_;
  float zero_ = 0.5f;
  bool loop_ = false;
  std::uint64_t version_ = 1;
};

}  // namespace hv
