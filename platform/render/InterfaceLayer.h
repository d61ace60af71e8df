#pragma once
// Where the window finds the interface to draw each frame: the interface toolkit (or a test
// scene) installs a source of its current draw list; without one nothing is drawn over the
// world.
#include <functional>

#include "platform/ui/UiDrawList.h"

namespace hv {

class InterfaceLayer {
 public:
  using Source = std::function<const UiDrawList*()>;
  static void setSource(Source s);
  // The list of this frame, or null.
  static const UiDrawList* current();
};

}  // namespace hv
