#pragma once
// Keeps its object alive across scene loads.
#include "platform/core/Component.h"

class DontDestroyScript : public hv::Component {
 public:
  void awake() override;
};
