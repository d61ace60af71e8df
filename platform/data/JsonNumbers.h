#pragma once
// Numbers read from data assets. A JSON number may be any double or any 64-bit integer; a
// float field given 1e300 would silently become infinity and an int field given 2^32 would
// wrap to 0, and both then pass checks such as "length > 0" or "id >= 0". These readers take
// a value only when it fits its field exactly enough to mean what the designer wrote.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace hv::json_numbers {

// A number that is finite and within the range of a float.
inline bool toFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

// An integer (no fraction) within [lo, hi].
inline bool toInt(const nlohmann::json& v, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (v.is_number_unsigned()) {
    std::uint64_t u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
    out = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    out = v.get<std::int64_t>();
  } else {
    return false;
  }
  return out >= lo && out <= hi;
}

inline bool toInt(const nlohmann::json& v, int lo, int hi, int& out) {
  std::int64_t wide = 0;
  if (!toInt(v, static_cast<std::int64_t>(lo), static_cast<std::int64_t>(hi), wide)) return false;
  out = static_cast<int>(wide);
  return true;
}

}  // namespace hv::json_numbers
