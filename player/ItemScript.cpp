#include "player/ItemScript.h"

#include <fmt/format.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

std::vector<ItemRef> ItemScript::listFromJson(const nlohmann::json& j, std::vector<std::string>* problems) {
  std::vector<std::string> notes;
  std::vector<ItemRef> list;
  if (!j.is_object() || !j.contains("items") || !j.at("items").is_array()) {
    notes.push_back("the asset has no \"items\" list");
  } else {
    int index = 0;
    for (const auto& it : j.at("items")) {
      std::string who = fmt::format("item entry {}", index++);
      if (!it.is_object() || !it.contains("itemID") || !it.at("itemID").is_number_integer() || !it.contains("itemName") ||
          !it.at("itemName").is_string() || it.at("itemName").get<std::string>().empty()) {
        notes.push_back(who + ": needs an integer itemID and an itemName, left out");
        continue;
      }
      auto item = std::make_shared<ItemScript>();
      item->itemID = it.at("itemID").get<int>();
      item->itemName = it.at("itemName").get<std::string>();
      auto loc = it.find("itemNameLocalized");
      item->itemNameLocalized = loc != it.end() && loc->is_string() ? loc->get<std::string>() : item->itemName;
      list.push_back(std::move(item));
    }
  }
  if (problems) *problems = std::move(notes);
  return list;
}

std::optional<std::vector<ItemRef>> ItemScript::loadList(hv::Engine& e, const std::string& path) {
  auto j = e.resources().loadJson(path);
  if (!j) return std::nullopt;
  if (!j->is_object() || !j->contains("items") || !j->at("items").is_array()) {
    hv::Log::error("{}: the item list has no \"items\" list", path);
    return std::nullopt;
  }
  std::vector<std::string> problems;
  auto list = listFromJson(*j, &problems);
  for (const auto& p : problems) hv::Log::error("{}: {}", path, p);
  return list;
}
