#pragma once
// Small numeric helpers shared by schedules, day numbers, settings and random choices.
#include <optional>

namespace hv {
class Engine;
}

class MathExtension {
 public:
  // Both bounds included, whichever of them is the larger.
  static bool IsBetweenRange(float thisValue, float value1, float value2);
  // A uniformly random index below listLength, from the engine's random source; none for an empty list, so a caller cannot
  // index into nothing.
  static std::optional<int> PickRandomValue(hv::Engine& e, int listLength);
};
