#include "core/MathExtension.h"

#include <algorithm>

#include "platform/core/Engine.h"

bool MathExtension::IsBetweenRange(float thisValue, float value1, float value2) {
  float lo = std::min(value1, value2);
  float hi = std::max(value1, value2);
  return thisValue >= lo && thisValue <= hi;
}

std::optional<int> MathExtension::PickRandomValue(hv::Engine& e, int listLength) {
  if (listLength <= 0) return std::nullopt;
  return e.random().range(0, listLength);
}
