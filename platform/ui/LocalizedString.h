#pragma once
// A reference to an entry of a string table, with the arguments for its "{0}", "{1}" holes,
// resolved in the selected locale whenever it is shown.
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

}  // namespace hv
