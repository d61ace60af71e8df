/*
 * Builds the list of tool definitions from a JSON asset and finds tools in it by id or name. load
 * fetches the asset and rejects one without a "tools" array, then fromJson checks the entries in
 * order. A bad id or name costs the whole entry, while a bad enum value only falls back to 0. The
 * reasons are gathered as text and load logs them without failing.
 */
#include "player/ListOfTools.h"

#include <fmt/format.h>

#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/JsonNumbers.h"
#include "platform/data/Resources.h"

namespace {

// A missing key gives 0 silently; a value toInt rejects gives 0 with a note. `last` must be the
// enum's highest value: with a last of 1, a 2 is noted and read as 0. Raise it at the call when an
// enum grows.
template <class E>
E enumField(const nlohmann::json& t, const char* key, int last, std::vector<std::string>& notes, const std::string& who) {
  if (!t.contains(key)) return static_cast<E>(0);
  const auto& v = t.at(key);
  int value = 0;
  if (!hv::json_numbers::toInt(v, 0, last, value)) {
    notes.push_back(fmt::format("{}: {} is {}, not one of 0 to {}, taken as 0", who, key, v.dump(), last));
    return static_cast<E>(0);
  }
  return static_cast<E>(value);
}

// Missing and wrongly typed fields both come back empty, so callers need only test for empty.
// Nothing is noted here.
std::string stringField(const nlohmann::json& t, const char* key) {
  auto it = t.find(key);
  return it != t.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ToolRef ListOfTools::byId(int toolID) const {
  for (const auto& t : tools)
    if (t && t->toolID == toolID) return t;
  return nullptr;
}

// The match is exact, including case. Names are not checked for repeats when loading, so the
// earliest entry wins.
ToolRef ListOfTools::byName(const std::string& toolName) const {
  for (const auto& t : tools)
    if (t && t->toolName == toolName) return t;
  return nullptr;
}

ListOfTools ListOfTools::fromJson(const nlohmann::json& j, std::vector<std::string>* problems) {
  std::vector<std::string> notes;
  ListOfTools list;
  const nlohmann::json* arr = nullptr;
  if (j.is_object() && j.contains("tools") && j.at("tools").is_array()) arr = &j.at("tools");
  if (!arr) {
    notes.push_back("the asset has no \"tools\" list");
  } else {
    std::set<int> seen;
    int index = 0;
    for (const auto& t : *arr) {
      std::string who = fmt::format("tool entry {}", index++);
      if (!t.is_object()) {
        notes.push_back(who + ": not an object, left out");
        continue;
      }
      if (!t.contains("toolID") || !t.at("toolID").is_number_integer()) {
        notes.push_back(who + ": no integer toolID, left out");
        continue;
      }
      int id = 0;
      if (!hv::json_numbers::toInt(t.at("toolID"), 0, ToolScript::kMaxToolId - 1, id)) {
        notes.push_back(fmt::format("{}: toolID {} is outside 0 to {}, left out", who, t.at("toolID").dump(), ToolScript::kMaxToolId - 1));
        continue;
      }
      // The id is claimed before the name is checked, so an entry without a name still makes a
      // later one with its id a repeat.
      if (!seen.insert(id).second) {
        notes.push_back(fmt::format("{}: toolID {} repeats an earlier tool, left out", who, id));
        continue;
      }
      auto tool = std::make_shared<ToolScript>();
      tool->toolID = id;
      tool->toolName = stringField(t, "toolName");
      if (tool->toolName.empty()) {
        notes.push_back(who + ": no toolName, left out");
        continue;
      }
      // From here on, notes give the tool's name instead of its entry number.
      who = tool->toolName;
      tool->toolLocName = stringField(t, "toolLocName");
      tool->verbalName = stringField(t, "verbalName");
      tool->toolLogo = stringField(t, "toolLogo");
      tool->toolModel = stringField(t, "toolModel");
      std::string material = stringField(t, "toolMaterial");
      if (!material.empty()) {
        // Made anew for each entry, so two tools naming the same material do not share one
        // dirtiness value.
        tool->toolMaterial = std::make_shared<ToolMaterial>();
        tool->toolMaterial->name = material;
        tool->toolMaterial->SetFloat(ToolScript::kDirtiness, 0.0f);
      }
      tool->toolType = enumField<ToolScript::ToolType>(t, "toolType", 6, notes, who);
      tool->toolSize = enumField<ToolScript::ToolSize>(t, "toolSize", 1, notes, who);
      tool->equipSoundType = enumField<ToolScript::EquipSoundType>(t, "equipSoundType", 2, notes, who);
      tool->attackSoundType = enumField<ToolScript::AttackSoundType>(t, "attackSoundType", 3, notes, who);
      tool->toolAppearance = enumField<ToolScript::ToolAppearance>(t, "toolAppearance", 1, notes, who);
      auto metal = t.find("canBeDetectedWithMetalDetector");
      // Only a JSON true counts; a 1 or the text "true" reads as false, without a note.
      tool->canBeDetectedWithMetalDetector = metal != t.end() && metal->is_boolean() && metal->get<bool>();
      list.tools.push_back(std::move(tool));
    }
  }
  if (problems) *problems = std::move(notes);
  return list;
}

std::optional<ListOfTools> ListOfTools::load(hv::Engine& e, const std::string& path) {
  auto& resources = e.resources();
  auto j = resources.loadJson(path);
  if (!j) return std::nullopt;
  // Tells a malformed asset, which gives no list, from an empty "tools" array, which gives a
  // usable empty list.
  if (!j->is_object() || !j->contains("tools") || !j->at("tools").is_array()) {
    resources.refuse(path, "the tool list has no \"tools\" list");
    return std::nullopt;
  }
  std::vector<std::string> problems;
  ListOfTools list = fromJson(*j, &problems);
  for (const auto& p : problems) hv::Log::error("tool list {}: {}", resources.fileOf(path), p);
  return list;
}
