#pragma once
// The one line test of the NPCs' senses. Sight tests from the eyes, hearing from where a noise
// was made: in both the ray starts 1 m above the point, heads the way from the point itself to
// the target, and runs the distance from its raised start to the target, against the layer of
// walls and other sight-blocking structures, triggers included. Nothing hit: the line is clear.
#include "platform/core/Math.h"

namespace hv {
class Engine;
}

class LineOfSight {
 public:
  static constexpr float kRaise = 1.0f;

  // A scene without physics has nothing in the way.
  static bool Clear(hv::Engine& e, const hv::Vec3& from, const hv::Vec3& to);
};
