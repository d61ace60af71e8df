#pragma once
// What the backend tells the interface about pointers and typed text each frame. Positions are
// window pixels with the origin at the top left, as windows report them (the same frame as the
// draw list); the event system turns them into the bottom-left frame of the screen rects.
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace hv {

struct UiTouch {
  int id = 0;        // stays the same while the finger stays down
  Vec2 position;     // window pixels, top left origin
};

struct UiPointerInput {
  bool mousePresent = false;  // the window sets it; a headless run has no mouse hovering anywhere
  Vec2 mousePosition;  // window pixels, top left origin
  bool mouseLeft = false;
  bool mouseRight = false;
  bool mouseMiddle = false;
  std::vector<UiTouch> touches;  // fingers down this frame
};

// Text typed this frame, for the focused input field.
struct UiTextInput {
  std::string typed;  // UTF-8
  int backspaces = 0;
  bool submit = false;  // Enter
  bool cancel = false;  // Escape
  void clear() { *this = UiTextInput{}; }
};

}  // namespace hv
