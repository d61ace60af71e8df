#pragma once
// A reference to one entry of a string table, resolved in the selected language when shown.
#include <nlohmann/json.hpp>

#include <string>

namespace hv {
class Engine;
}

struct LocalizedString {
  std::string table;
  std::string key;

  bool isEmpty() const { return key.empty(); }
  // The text in the selected language; "" for an empty reference.
  std::string get(hv::Engine& engine) const;
  bool operator==(const LocalizedString&) const = default;
};

void to_json(nlohmann::json& j, const LocalizedString& s);
void from_json(const nlohmann::json& j, LocalizedString& s);
