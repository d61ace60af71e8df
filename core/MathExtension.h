#pragma once
// Small numeric helpers shared by schedules, day numbers, settings and random choices.
#include <optional>

class MathExtension {
 public:
  // Both bounds included, whichever of them is the larger.
  static bool IsBetweenRange(float thisValue, float value1, float value2);
  // A uniformly random index below listLength; none for an empty list, so a caller cannot
  // index into nothing.
  static std::optional<int> PickRandomValue(int listLength);
};
