#pragma once
// The cat at home: petted once per visit.
#include "platform/core/Object.h"
#include "player/InteractableObject.h"

namespace hv {
class Collider;
}

class Cat : public InteractableObject {
 public:
  hv::Ref<hv::Collider> triggerCol;
  void OnInteraction() override;
};
