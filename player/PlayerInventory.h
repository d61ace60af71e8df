#pragma once
// The player's item list: unbounded, repeats allowed, in pick-up order.
#include <vector>

#include "platform/core/Component.h"
#include "player/ItemScript.h"

class PlayerInventory : public hv::Component {
 public:
  std::vector<ItemRef> items;
  bool hasRatPoison = false;

  // The scene's item list, found once by type and cached.
  static PlayerInventory* Singleton(hv::Engine& e);

  void AddItem(ItemRef item);
  // Removes the first entry of that very definition.
  void RemoveItem(const ItemRef& item);
  void RemoveItemByID(int id);
  // After a load: rat poison among the items sets the flag; nothing ever clears it here.
  void RefreshBooleans();
  bool HasItem(int id) const;

  void onDestroy() override;

 private:
  // The phone's items app rebuilds its list.
  void refresh();
};
