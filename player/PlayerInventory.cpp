#include "player/PlayerInventory.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace {
hv::Ref<PlayerInventory> playerInvSingleton;
}

PlayerInventory* PlayerInventory::Singleton() {
  if (auto* live = playerInvSingleton.live()) return live;
  auto* e = hv::Engine::currentOrNull();
  if (!e) return nullptr;
  PlayerInventory* found = e->findObjectOfType<PlayerInventory>();
  playerInvSingleton = hv::Ref<PlayerInventory>(found);
  return found;
}

void PlayerInventory::AddItem(ItemRef item) {
  if (!item) return;
  if (item->itemID == ItemScript::kRatPoisonId) hasRatPoison = true;
  items.push_back(std::move(item));
  refresh();
}

void PlayerInventory::RemoveItem(const ItemRef& item) {
  if (!item) return;
  auto it = std::find(items.begin(), items.end(), item);
  if (it != items.end()) items.erase(it);
  // The player may carry several poisons: using one leaves the others usable.
  if (item->itemID == ItemScript::kRatPoisonId) hasRatPoison = HasItem(ItemScript::kRatPoisonId);
  refresh();
}

void PlayerInventory::RemoveItemByID(int id) {
  auto it = std::find_if(items.begin(), items.end(), [id](const ItemRef& i) { return i && i->itemID == id; });
  if (it != items.end()) RemoveItem(*it);
}

void PlayerInventory::RefreshBooleans() {
  if (HasItem(ItemScript::kRatPoisonId)) hasRatPoison = true;
}

bool PlayerInventory::HasItem(int id) const {
  return std::any_of(items.begin(), items.end(), [id](const ItemRef& i) { return i && i->itemID == id; });
}

void PlayerInventory::onDestroy() {
  if (playerInvSingleton.is(this)) playerInvSingleton.reset();
}
