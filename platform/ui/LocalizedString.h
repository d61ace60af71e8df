#pragma once
// A reference to an entry of a string table, with the arguments for its "{0}", "{1}" holes,
// resolved in the selected locale whenever it is shown. Data assets store it as
// {"table": ..., "key": ..., "args": [...]} ("args" only when there are any; null is empty).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace hv {

class Localization;

struct LocalizedString {
  std::string table;
  std::string key;
  std::vector<std::string> args;

  bool empty() const { return key.empty(); }
  std::string resolve(Localization& loc) const;
  bool operator==(const LocalizedString&) const = default;
};

void to_json(nlohmann::json& j, const LocalizedString& s);
void from_json(const nlohmann::json& j, LocalizedString& s);

}  // namespace hv
