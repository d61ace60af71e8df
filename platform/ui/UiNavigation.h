#pragma once
// Which control keyboard and gamepad navigation may land on, and which one a move picks. A
// control is a candidate while it is active, enabled, interactable, not faded out by its canvas
// groups, has an area on screen and a pointer at its centre would reach it (so a window that
// blocks raycasts hides what lies under it, as it does from the mouse). Rectangles are screen
// pixels, bottom left origin.
#include <vector>

#include "platform/ui/UiDrawList.h"
#include "platform/ui/UiNavigationInput.h"

namespace hv {

class Engine;
class Selectable;

class UiNavigation {
 public:
  // Shown and usable, whether or not something covers it.
  static bool isShown(const Selectable& s);
  static UiRect rectOf(const Selectable& s);
  // Every candidate, in no particular order.
  static std::vector<Selectable*> candidates(Engine& e);

  // The candidate nearest to `from` in the direction: among those whose centre lies within 45
  // degrees of the direction, seen from the middle of `from`'s edge on that side, the one with
  // the best alignment-over-distance (the dot product over the squared distance); when none
  // lies in that cone, the same over the whole half plane ahead. Null when nothing is ahead;
  // nothing wraps around.
  static Selectable* findInDirection(const Selectable& from, MoveDirection d, const std::vector<Selectable*>& candidates);
  // Reading order: top edge first (higher first), then left edge.
  static std::vector<Selectable*> inReadingOrder(std::vector<Selectable*> candidates);
  // The first in reading order (the top left-most), or null.
  static Selectable* first(const std::vector<Selectable*>& candidates);
  // The one after (+1) or before (-1) `from` in reading order, wrapping around; the first when
  // `from` is not a candidate.
  static Selectable* step(const Selectable* from, int by, const std::vector<Selectable*>& candidates);
};

}  // namespace hv
