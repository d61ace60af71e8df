#pragma once
// Small numeric helpers shared by schedules, day numbers, settings and random choices.
#include <optional>

#include "platform/core/Math.h"

namespace hv {
class Engine;
class Transform;
}  // namespace hv

class MathExtension {
 public:
  // Both bounds included, whichever of them is the larger.
  static bool IsBetweenRange(float thisValue, float value1, float value2);
  // A uniformly random index below listLength, from the engine's random source; none for an empty list, so a caller cannot
  // index into nothing.
  static std::optional<int> PickRandomValue(hv::Engine& e, int listLength);
  // The vector laid flat on the ground (its height dropped).
  static hv::Vec3 Flat(const hv::Vec3& v) { return {v.x, 0, v.z}; }
  // Turns `who` to look at `at` on the horizontal; a point straight above or below changes nothing.
  static void FaceOnTheGround(hv::Transform& who, const hv::Vec3& at);
};
