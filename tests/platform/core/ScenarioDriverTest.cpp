// The scenario driver: a scenario that never sees its end fails by its time limit naming what it
// waited for, one whose routine stops early fails, and its fields keep their first order.
#include <gtest/gtest.h>

#include "platform/core/Scenario.h"
#include "support/TestWorld.h"

namespace {

hv::Routine waitsForEver(hv::Scenario* s) {
  s->expect("a door that never opens");
  auto never = [] { return false; };
  co_await hv::WaitUntil(never);
}

hv::Routine stopsEarly(hv::Scenario* s) {
  s->expect("the bell");
  co_await hv::NextFrame();
}

hv::Routine passes(hv::Scenario* s) {
  s->setField("b", "1");
  s->setField("a", "2");
  co_await hv::NextFrame();
  s->setField("b", "3");
  s->pass();
}

}  // namespace

TEST(ScenarioDriver, a_scenario_that_never_ends_fails_at_its_time_limit_naming_what_it_waited_for) {
  hvtest::TestWorld w{"scenario-timeout"};
  hvtest::LogCounter errors{hv::LogLevel::Error};
  hv::ScenarioRegistry::Entry entry{"test-waits", "waits", 2.0, [](hv::Scenario& s) { return waitsForEver(&s); }};
  hv::Scenario* s = hv::Scenario::start(w.engine, entry, 1);
  w.step(110);
  EXPECT_EQ(s->outcome(), hv::Scenario::Outcome::Running);
  w.step(20);
  EXPECT_EQ(s->outcome(), hv::Scenario::Outcome::Failed);
  EXPECT_EQ(errors.count, 1);
  EXPECT_NE(errors.last.find("timed out after 2 s waiting for a door that never opens"), std::string::npos) << errors.last;
}

TEST(ScenarioDriver, a_routine_that_ends_before_its_end_condition_fails_the_scenario) {
  hvtest::TestWorld w{"scenario-early"};
  hvtest::LogCounter errors{hv::LogLevel::Error};
  hv::ScenarioRegistry::Entry entry{"test-early", "stops", 60.0, [](hv::Scenario& s) { return stopsEarly(&s); }};
  hv::Scenario* s = hv::Scenario::start(w.engine, entry, 1);
  w.step(3);
  EXPECT_EQ(s->outcome(), hv::Scenario::Outcome::Failed);
  EXPECT_NE(errors.last.find("ended before its end condition held (while waiting for the bell)"), std::string::npos) << errors.last;
}

TEST(ScenarioDriver, a_passed_scenario_keeps_its_fields_in_the_order_first_set) {
  hvtest::TestWorld w{"scenario-pass"};
  hv::ScenarioRegistry::Entry entry{"test-pass", "passes", 60.0, [](hv::Scenario& s) { return passes(&s); }};
  hv::Ref<hv::Scenario> s(hv::Scenario::start(w.engine, entry, 1));
  w.step(3);
  ASSERT_TRUE(s.alive());
  EXPECT_EQ(s->outcome(), hv::Scenario::Outcome::Passed);
  EXPECT_EQ(s->statusFields(), " b=3 a=2");
}
