#pragma once
// One rigid piece of a procedural character's body, hung on a bone: its primitive, size and
// colour. It is what the renderer draws for that piece and what tests compare between looks.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace content::characters {

enum class PartShape { Box, Sphere, Capsule };

class BodyPart : public hv::Component {
 public:
  PartShape shape = PartShape::Box;
  hv::Vec3 size{0.1f, 0.1f, 0.1f};  // local; a capsule's length runs along its local Y
  hv::Color color{1, 1, 1, 1};
};

}  // namespace content::characters
