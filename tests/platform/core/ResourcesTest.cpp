/*
 * Checks how a resource path is resolved: which registered template builds an object, and that a
 * JSON path climbing out of the content folder gives an empty result and one logged error.
 */
#include <gtest/gtest.h>

#include "platform/data/Resources.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

TEST(Resources, templates_build_by_exact_path_then_by_the_longest_accepting_prefix) {
  TemplateRegistry::add("Props/TestKey", [](Engine& e, GameObject& root) { e.createObject("Exact", &root.transform()); });
  TemplateRegistry::addPrefix("TestChars/", [](Engine& e, GameObject& root, const std::string& p) {
    e.createObject("Short:" + p, &root.transform());
  });
  TemplateRegistry::addPrefix(
      "TestChars/Known/", [](Engine& e, GameObject& root, const std::string& p) { e.createObject("Long", &root.transform()); },
      [](const std::string& p) { return p != "TestChars/Known/Refused"; });
  TestWorld w;
  auto* a = w.engine.resources().instantiate("Props/TestKey");
  ASSERT_NE(a, nullptr);
  // The new root takes its name from the last part of the path.
  EXPECT_EQ(a->name(), "TestKey");
  EXPECT_EQ(a->transform().child(0)->gameObject().name(), "Exact");
  auto* b = w.engine.resources().instantiate("TestChars/Known/Ayano");
  EXPECT_EQ(b->transform().child(0)->gameObject().name(), "Long");
  // The longer prefix matches but its filter turns this path down, so the shorter one builds it
  // and is handed the full path, not just the part after the prefix.
  auto* c = w.engine.resources().instantiate("TestChars/Known/Refused");
  EXPECT_EQ(c->transform().child(0)->gameObject().name(), "Short:TestChars/Known/Refused");
  hvtest::LogCounter errors(LogLevel::Error);
  EXPECT_EQ(w.engine.resources().instantiate("Nothing/Here"), nullptr);
  EXPECT_EQ(errors.count, 1);
  Log::resetCounts();
}

TEST(Resources, a_data_asset_path_may_not_leave_the_content_folder) {
  TestWorld w;
  hvtest::LogCounter errors(LogLevel::Error);
  EXPECT_FALSE(w.engine.resources().loadJson("../../etc/passwd").has_value());
  EXPECT_EQ(errors.count, 1);
  Log::resetCounts();
}
