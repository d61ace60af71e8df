#pragma once
// A label that stands over a point of the world (an NPC's head, an object to use): its
// rectangle is centred where the main camera sees the point, its own size in canvas units.
// Nothing is drawn while the point is behind the camera.
#include "platform/ui/Text.h"

namespace hv {

class WorldSpaceText : public Text {
 public:
  Ref<GameObject> target;  // followed when set, else worldPosition is used
  Vec3 worldOffset;        // added to the target's position
  Vec3 worldPosition;

  Vec3 anchorPoint() const;
  // The projected point, bottom left origin; false behind the camera or without a camera.
  bool screenPoint(Vec2& out) const;
  UiRect screenRect() const override;
};

}  // namespace hv
