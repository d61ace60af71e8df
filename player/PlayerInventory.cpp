#include "player/PlayerInventory.h"

#include <algorithm>

#include "core/GameServices.h"
#include "core/SceneSingleton.h"
#include "platform/core/Engine.h"

PlayerInventory* PlayerInventory::Singleton(hv::Engine& e) { return SceneSingletons::of<PlayerInventory>(e); }

void PlayerInventory::AddItem(ItemRef item) {
  if (!item) return;
  if (item->itemID == ItemScript::kRatPoisonId) hasRatPoison = true;
  items.push_back(std::move(item));
  refresh();
}

void PlayerInventory::RemoveItem(const ItemRef& given) {
  // Held apart from the list: the caller may pass a reference to the very entry erased here.
  const ItemRef item = given;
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
  SceneSingletons::forget(engine(), this);
}

void PlayerInventory::refresh() { GameServices::of(engine()).phone->refreshInventoryList(); }
