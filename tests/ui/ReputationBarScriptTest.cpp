// The school's reputation holder: the live value runs ahead of the committed one until a commit,
// and the record carried between scenes holds whole points cut toward zero.
#include <gtest/gtest.h>

#include <functional>

#include "support/TestWorld.h"
#include "ui/ReputationBarScript.h"

namespace {

struct Reputation : ::testing::Test {
  hvtest::TestWorld w{"reputation"};
  ReputationBarScript* bar = w.make("ReputationBar")->addComponent<ReputationBarScript>();
};

}  // namespace

TEST_F(Reputation, a_dynamic_raise_stands_until_the_commit) {
  // Sets both halves to 20, so the raise that follows can separate them.
  bar->SetReputation(20);
  bar->RaiseDynamicReputation(10);
  // The pair reads committed first, live second. The raise moved 20 to 30 on the live side alone,
  // and the commit then copies 30 over the 20.
  EXPECT_EQ(bar->GetReputationData(), (ReputationData{20, 30}));
  bar->UpdateConstantReputation();
  EXPECT_EQ(bar->GetReputationData(), (ReputationData{30, 30}));
}

TEST_F(Reputation, each_change_moves_the_values_it_names) {
  struct Case {
    const char* what;
    std::function<void(ReputationBarScript&)> change;
    ReputationData after;
  };
  const Case cases[] = {
      {"set", [](ReputationBarScript& b) { b.SetReputation(-7); }, {-7, -7}},
      {"raise", [](ReputationBarScript& b) { b.RaiseReputation(15); }, {65, 65}},
      {"lower", [](ReputationBarScript& b) { b.LowerReputation(15); }, {35, 35}},
      {"raise the live value", [](ReputationBarScript& b) { b.RaiseDynamicReputation(15); }, {50, 65}},
      {"lower the live value", [](ReputationBarScript& b) { b.LowerDynamicReputation(80); }, {50, -30}},
      {"set the live value as a loaded day does", [](ReputationBarScript& b) { b.Reputation(300.0f); }, {50, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Resets both halves to 50 so no case inherits the last one's result. Lowering the live value
    // by 80 then gives -30, which shows there is no floor at zero.
    bar->SetReputation(50);
    c.change(*bar);
    EXPECT_EQ(bar->GetReputationData(), c.after);
  }
}

TEST_F(Reputation, the_carried_record_cuts_fractions_toward_zero) {
  // The fraction reaches the committed half through the live one: set -12.7, commit, then move the
  // live value on to 12.7.
  bar->Reputation(-12.7f);
  bar->UpdateConstantReputation();
  bar->Reputation(12.7f);
  // Rounding down would give -13 for the first half, so a negative value is needed to tell the two
  // ways of cutting apart.
  EXPECT_EQ(bar->GetReputationData(), (ReputationData{-12, 12}));
  EXPECT_FLOAT_EQ(bar->Reputation(), 12.7f);
}
