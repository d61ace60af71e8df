#pragma once
// A closed box of opaque walls, floor and roof (a building) whose inside shows only through its
// openings. While the camera is outside the box, whatever lies wholly inside it can only be seen
// through an opening in a side the camera stands outside of: the renderer skips such a piece
// when none of those openings overlaps it on the screen. The box runs through the middle of the
// walls and slabs; every gap in them must be listed as an opening, or what shows through it
// would go missing.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {

class OccluderShell : public Component {
 public:
  // World space, axis-aligned.
  Bounds box;
  // Each opening as a box through its wall or slab, lying on one of the box's sides.
  std::vector<Bounds> openings;
};

}  // namespace hv
