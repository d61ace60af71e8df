#pragma once
// The one seeded generator behind every random choice of the game.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace hv {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x5eed) : gen_(seed), seed_(seed) {}
  void reseed(std::uint64_t seed) { gen_.seed(seed); seed_ = seed; }
  std::uint64_t seed() const { return seed_; }
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(gen_);
  }
  // Float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, std::nextafter(maxInclusive, maxInclusive + 1.0f))(gen_);
  }
  float value() { return range(0.0f, 1.0f); }
  bool chance(float p) { return value() < p; }
  // A random index into a container of that size; none for an empty container.
  std::optional<std::size_t> index(std::size_t size) {
    if (size == 0) return std::nullopt;
    return static_cast<std::size_t>(range(0, static_cast<int>(size)));
  }
  template <class T>
  const T* pick(const std::vector<T>& v) {
    auto i = index(v.size());
    return i ? &v[*i] : nullptr;
  }
  std::mt19937_64& engine() { return gen_; }

 private:
  std::mt19937_64 gen_;
  std::uint64_t seed_;
};

}  // namespace hv
