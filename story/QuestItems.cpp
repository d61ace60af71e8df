/*
 * Finds an item definition by scanning the hub's list, skipping empty entries.
 */
#include "story/QuestItems.h"

#include "core/GameScript.h"

namespace questitems {

ItemRef byId(const GameScript& hub, int itemID) {
  for (const ItemRef& i : hub.gameItems)
    if (i && i->itemID == itemID) return i;
  return nullptr;
}

}  // namespace questitems
