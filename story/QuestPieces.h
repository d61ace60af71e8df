#pragma once
// The scene object holding a quest's collectable pieces (the cheese, the flasks), inactive
// until the quest needs it. Switched on, it shows only the pieces the player has yet to find:
// after a load the pieces already carried must not lie there again.
#include <string>

#include "platform/core/Component.h"
#include "player/ItemScript.h"

class PlayerInventory;

// How many entries of the list are that very item definition.
int CountItemsIn(const PlayerInventory& inv, const ItemScript* item);

class QuestPieces : public hv::Component {
 public:
  ItemRef item;
  // The pieces the quest places in all.
  int totalPieces = 0;

  void onEnable() override;
  // The pieces still lying about (active children).
  int PiecesLeft() const;
};
