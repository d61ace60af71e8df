/*
 * Looks up a table entry in the given localization and converts the reference to and from JSON.
 */
#include "platform/ui/LocalizedString.h"

#include "platform/data/Localization.h"

namespace hv {

std::string LocalizedString::resolve(Localization& loc) const {
  if (key.empty()) return {};
  return args.empty() ? loc.get(table, key) : loc.format(table, key, args);
}

void to_json(nlohmann::json& j, const LocalizedString& s) {
  j = nlohmann::json{{"table", s.table}, {"key", s.key}};
  if (!s.args.empty()) j["args"] = s.args;
}

void from_json(const nlohmann::json& j, LocalizedString& s) {
  // Starts from an empty value, so null or absent fields leave nothing of the old contents behind.
  s = LocalizedString{};
  if (j.is_null()) return;
  s.table = j.value("table", std::string{});
  s.key = j.value("key", std::string{});
  s.args = j.value("args", std::vector<std::string>{});
}

}  // namespace hv
