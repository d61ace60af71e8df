#include "platform/ui/LocalizedString.h"

#include "platform/data/Localization.h"

namespace hv {

std::string LocalizedString::resolve(Localization& loc) const {
  if (key.empty()) return {};
  return args.empty() ? loc.get(table, key) : loc.format(table, key, args);
}

}  // namespace hv
