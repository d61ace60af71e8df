/*
 * Turns the "items" array of a JSON asset into shared item definitions. loadList fetches the asset
 * and refuses one of the wrong shape, then listFromJson checks the entries one by one and loadList
 * logs the reasons for those left out. The result keeps the asset's order, but an entry left out
 * moves the later ones down by one index.
 */
#include "player/ItemScript.h"

#include <fmt/format.h>

#include <cstdint>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/JsonNumbers.h"
#include "platform/data/Resources.h"

std::vector<ItemRef> ItemScript::listFromJson(const nlohmann::json& j, std::vector<std::string>* problems) {
  std::vector<std::string> notes;
  std::vector<ItemRef> list;
  if (!j.is_object() || !j.contains("items") || !j.at("items").is_array()) {
    notes.push_back("the asset has no \"items\" list");
  } else {
    int index = 0;
    std::set<int> seen;
    for (const auto& it : j.at("items")) {
      // Counts from 0 and includes entries left out, so the number in a note is the entry's place
      // in the asset.
      std::string who = fmt::format("item entry {}", index++);
      if (!it.is_object() || !it.contains("itemID") || !it.at("itemID").is_number_integer() || !it.contains("itemName") ||
          !it.at("itemName").is_string() || it.at("itemName").get<std::string>().empty()) {
        notes.push_back(who + ": needs an integer itemID and an itemName, left out");
        continue;
      }
      int id = 0;
      if (!hv::json_numbers::toInt(it.at("itemID"), 0, INT32_MAX, id)) {
        notes.push_back(fmt::format("{}: itemID {} is not 0 or more, left out", who, it.at("itemID").dump()));
        continue;
      }
      // Rules name items by id ("the key item 12"), so a second item with an id would be lost.
      if (!seen.insert(id).second) {
        // The name was checked earlier, so a nameless entry does not use up its id.
        notes.push_back(fmt::format("{}: itemID {} repeats an earlier item, left out", who, id));
        continue;
      }
      auto item = std::make_shared<ItemScript>();
      item->itemID = id;
      item->itemName = it.at("itemName").get<std::string>();
      auto loc = it.find("itemNameLocalized");
      // A missing or non-string key falls back to itemName; an empty string is kept as it is.
      item->itemNameLocalized = loc != it.end() && loc->is_string() ? loc->get<std::string>() : item->itemName;
      list.push_back(std::move(item));
    }
  }
  if (problems) *problems = std::move(notes);
  return list;
}

std::optional<std::vector<ItemRef>> ItemScript::loadList(hv::Engine& e, const std::string& path) {
  auto& resources = e.resources();
  auto j = resources.loadJson(path);
  if (!j) return std::nullopt;
  // Checked here as well so that a malformed asset gives no list, while an empty "items" array
  // gives an empty one.
  if (!j->is_object() || !j->contains("items") || !j->at("items").is_array()) {
    resources.refuse(path, "the item list has no \"items\" list");
    return std::nullopt;
  }
  std::vector<std::string> problems;
  auto list = listFromJson(*j, &problems);
  for (const auto& p : problems) hv::Log::error("item list {}: {}", resources.fileOf(path), p);
  return list;
}
