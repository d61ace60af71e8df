#pragma once
// The tool list asset "ToolsList": every tool definition of the game.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/ToolScript.h"

namespace hv {
class Engine;
}

struct ListOfTools {
  static inline const std::string kResourcePath = "ToolsList";

  std::vector<ToolRef> tools;

  // The first definition with that id; none when there is none.
  ToolRef byId(int toolID) const;
  ToolRef byName(const std::string& toolName) const;

  // Reads the asset's JSON. A tool entry that is not an object, lacks an id or a name, has an id
  // outside 0 to 24 or repeats an earlier id is left out with its reason in `problems`; the rest
  // of the list stays usable.
  static ListOfTools fromJson(const nlohmann::json& j, std::vector<std::string>* problems = nullptr);
  // The asset by resource path; none (with the error logged) when it is missing or not a list.
  static std::optional<ListOfTools> load(hv::Engine& e, const std::string& path = kResourcePath);
};
