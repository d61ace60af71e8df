/*
 * Checks how a localized string reference is read from and written to JSON. Each case is read once
 * and compared, then sent through a write and a second read, which must change nothing.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/ui/LocalizedString.h"

namespace hv {
namespace {

using nlohmann::json;

TEST(LocalizedString, reads_and_writes_its_table_key_and_arguments_as_data_assets_store_them) {
  struct Case {
    const char* what;
    json stored;
    LocalizedString read;
  };
  // A null and an empty object both read as a default reference.
  const Case cases[] = {
      {"a plain entry", json{{"table", "NPCStrings"}, {"key", "Greeting"}}, {"NPCStrings", "Greeting", {}}},
      {"an entry with arguments",
       json{{"table", "GameStrings"}, {"key", "OnTold"}, {"args", {"Wenna Ostrav"}}},
       {"GameStrings", "OnTold", {"Wenna Ostrav"}}},
      {"no reference", json(nullptr), {}},
      {"fields left out", json::object(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.stored.get<LocalizedString>(), c.read);
    // The values are compared, not the JSON, so an empty reference may be written differently from
    // how it was stored.
    EXPECT_EQ(json(c.read).get<LocalizedString>(), c.read);
  }
  // Written without arguments, an entry keeps the two fields older assets have.
  EXPECT_EQ(json(LocalizedString{"NPCStrings", "Greeting", {}}), (json{{"table", "NPCStrings"}, {"key", "Greeting"}}));
}

}  // namespace
}  // namespace hv
