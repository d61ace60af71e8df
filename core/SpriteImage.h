#pragma once
// An interface picture named by its resource path (the loading picture, a contact icon).
#include <string>

#include "platform/core/Component.h"

class SpriteImage : public hv::Component {
 public:
  std::string sprite;
};
