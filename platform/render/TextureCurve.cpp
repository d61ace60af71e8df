/*
 * Keeps keys sorted by time and evaluates a cubic segment between two neighbours. The constructor
 * and both key edits go through sort(), because evaluate() takes adjacent keys as a segment, and
 * the edits raise version_ so that a baked copy can be recognised as stale. A looping curve joins
 * its last key to its first, while others hold their end values.
 */
#include "platform/render/TextureCurve.h"

#include <algorithm>
#include <cmath>

namespace hv {

TextureCurve::TextureCurve(std::vector<TextureCurveKey> keys, float zeroValue, bool loop)
    : keys_(std::move(keys)), zero_(zeroValue), loop_(loop) {
  sort();
}

void TextureCurve::sort() {
  std::stable_sort(keys_.begin(), keys_.end(), [](const TextureCurveKey& a, const TextureCurveKey& b) { return a.time < b.time; });
}

int TextureCurve::moveKey(int index, const TextureCurveKey& k) {
  if (index < 0 || index >= length()) return -1;
  keys_[static_cast<std::size_t>(index)] = k;
  sort();
  version_++;
  for (int i = 0; i < length(); ++i)
    if (keys_[static_cast<std::size_t>(i)].time == k.time && keys_[static_cast<std::size_t>(i)].value == k.value) return i;
  return index;
}

int TextureCurve::addKey(float time, float value) {
  keys_.push_back({time, value, 0, 0});
  sort();
  version_++;
  for (int i = 0; i < length(); ++i)
    if (keys_[static_cast<std::size_t>(i)].time == time) return i;
  return length() - 1;
}

float TextureCurve::evaluate(float t) const {
  if (keys_.empty()) return zero_;
  if (keys_.size() == 1) return keys_[0].value;
  const TextureCurveKey* a = nullptr;
  const TextureCurveKey* b = nullptr;
  TextureCurveKey wrapA, wrapB;
  if (loop_) {
    // Hue wraps: the span past the last key continues into the first one.
    t = t - std::floor(t);
    if (t < keys_.front().time || t >= keys_.back().time) {
      // With keys at 0.2 and 0.8, t = 0.9 lies a quarter of the way from 0.8 to 1.2; t = 0.1 is
      // moved to 1.1, three quarters of the way.
      wrapA = keys_.back();
      wrapB = keys_.front();
      wrapB.time += 1.0f;
      if (t < keys_.front().time) t += 1.0f;
      a = &wrapA;
      b = &wrapB;
    }
  } else {
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
  }
  if (!a) {
    for (std::size_t i = 1; i < keys_.size(); ++i)
      if (t <= keys_[i].time) {
        a = &keys_[i - 1];
        b = &keys_[i];
        break;
      }
    if (!a) return keys_.back().value;
  }
  float dt = b->time - a->time;
  // Keys that share a time form a step, and their zero span must not be divided by.
  if (dt <= 0) return b->value;
  float u = (t - a->time) / dt, u2 = u * u, u3 = u2 * u;
  float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2, h11 = u3 - u2;
  // Tangents are slopes per unit of time, so dt scales them to the segment.
  return h00 * a->value + h10 * dt * a->outTangent + h01 * b->value + h11 * dt * b->inTangent;
}

}  // namespace hv
