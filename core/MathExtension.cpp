/*
 * Implements the range test, random index and ground-facing turn.
 */
#include "core/MathExtension.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

bool MathExtension::IsBetweenRange(float thisValue, float value1, float value2) {
  float lo = std::min(value1, value2);
  float hi = std::max(value1, value2);
  return thisValue >= lo && thisValue <= hi;
}

std::optional<int> MathExtension::PickRandomValue(hv::Engine& e, int listLength) {
  if (listLength <= 0) return std::nullopt;
  // The upper bound is excluded: a length of 3 gives 0, 1 or 2.
  return e.random().range(0, listLength);
}

void MathExtension::FaceOnTheGround(hv::Transform& who, const hv::Vec3& at) {
  hv::Vec3 d = Flat(at - who.position());
  // A near-zero vector has no direction to normalise.
  if (d.length() > 1e-5f) who.setRotation(hv::Quat::lookRotation(d.normalized()));
}
