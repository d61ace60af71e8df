#pragma once
// An item definition: quest items, the key, rat poison. Items are matched by the identity of
// their definition, so the game keeps one shared copy of each.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hv {
class Engine;
}

struct ItemScript {
  static constexpr int kRatPoisonId = 14;
  static constexpr int kKeyItemId = 12;
  // The curse book, used on the basement's prisoner.
  static constexpr int kMaindokontororuId = 21;
  static inline const std::string kListResourcePath = "ItemsList";

  int itemID = 0;
  std::string itemName;
  std::string itemNameLocalized;  // key in the "Items" string table

  // The game's item list, in order (a saved item is the index into it). An entry that is not an
  // object or has no integer id or no name is left out with its reason in `problems`.
  static std::vector<std::shared_ptr<const ItemScript>> listFromJson(const nlohmann::json& j,
                                                                     std::vector<std::string>* problems = nullptr);
  // The list asset by resource path; none (with the error logged) when missing or malformed.
  static std::optional<std::vector<std::shared_ptr<const ItemScript>>> loadList(hv::Engine& e,
                                                                                const std::string& path = kListResourcePath);
};

using ItemRef = std::shared_ptr<const ItemScript>;
