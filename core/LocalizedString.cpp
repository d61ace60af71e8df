/*
 * Looks up a table entry's text and converts the reference to and from JSON.
 */
#include "core/LocalizedString.h"

#include "platform/core/Engine.h"
#include "platform/data/Localization.h"

std::string LocalizedString::get(hv::Engine& engine) const {
  if (isEmpty() || table.empty()) return {};
  return engine.localization().get(table, key);
}

void to_json(nlohmann::json& j, const LocalizedString& s) {
  j = nlohmann::json{{"table", s.table}, {"key", s.key}};
}

void from_json(const nlohmann::json& j, LocalizedString& s) {
  // Cleared first, so null JSON yields an empty reference; missing keys also become empty strings.
  s = LocalizedString{};
  if (j.is_null()) return;
  s.table = j.value("table", std::string{});
  s.key = j.value("key", std::string{});
}
