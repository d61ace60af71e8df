/*
 * Counts what the player carries and, whenever the holder is enabled, hides surplus children so
 * that carried and lying pieces together do not exceed the quest's total.
 */
#include "story/QuestPieces.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/PlayerInventory.h"

int CountItemsIn(const PlayerInventory& inv, const ItemScript* item) {
  if (!item) return 0;
  return static_cast<int>(std::count_if(inv.items.begin(), inv.items.end(), [&](const ItemRef& i) { return i.get() == item; }));
}

int QuestPieces::PiecesLeft() const {
  int n = 0;
  for (int i = 0; i < transform().childCount(); ++i)
    if (const hv::GameObject& g = transform().child(i)->gameObject(); g.activeSelf() && !g.destroyPending()) ++n;
  return n;
}

void QuestPieces::onEnable() {
  PlayerInventory* inv = PlayerInventory::Singleton(engine());
  if (!inv) return;
  // The pieces picked up this day are already gone; those carried in from a save still lie here.
  int shouldLie = std::max(0, totalPieces - CountItemsIn(*inv, item.get()));
  // With 8 pieces in all, 3 carried and 8 active, 5 should lie here, so the first 3 active
  // children are hidden. Zero or less hides nothing.
  int extra = PiecesLeft() - shouldLie;
  for (int i = 0; i < transform().childCount() && extra > 0; ++i) {
    hv::GameObject& g = transform().child(i)->gameObject();
    if (!g.activeSelf() || g.destroyPending()) continue;
    g.setActive(false);
    --extra;
  }
}
