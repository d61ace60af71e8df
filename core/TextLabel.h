#pragma once
// A line of interface text as the game core writes it (the clock, the period label, the tip
// line). The interface toolkit draws it; the core only reads and writes the string.
#include <string>

#include "platform/core/Component.h"

class TextLabel : public hv::Component {
 public:
  std::string text;
};
