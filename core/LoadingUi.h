#pragma once
// Keeps an interface root alive across scene loads (a loading interface that must outlast the
// scene it was shown over).
#include "platform/core/Component.h"

class LoadingUi : public hv::Component {
 public:
  void awake() override;
};
