#pragma once
// The base of everything the player can use in the world. The interaction component looks for
// one on the nearest candidate collider and picks the action by its class.
#include "platform/core/Component.h"

class InteractableEntity : public hv::Component {
 public:
  ~InteractableEntity() override;
};
