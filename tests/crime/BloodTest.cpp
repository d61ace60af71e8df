// Blood on the floors: a bleeding source lays and grows pools below it, a falling drop lands or is
// gone after a bounded fall, pools grow by the closing-gap rule and the mop cleans a pool once,
// unregistering it at once. Everything stands still at time scale 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "crime/BloodDropletScript.h"
#include "crime/BloodScript.h"
#include "crime/Droplet.h"
#include "crime/MopScript.h"
#include "crime/PoliceInvestigationScript.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "player/InteractionScript.h"
#include "support/TestWorld.h"

namespace {

// A pool without a collider: every drop lands beside it, so each drop shows as a pool of its own.
const bool kCountingPondRegistered = [] {
  // Initialising the constant runs this registration before any test starts, so a test can use the
  // template by name without further setup.
  hv::TemplateRegistry::add("TestPonds/NoCollider", [](hv::Engine& e, hv::GameObject& root) {
    hv::GameObject* disc = e.createObject("Disc", &root.transform());
    // The disc is flat along its third axis: the first two scales are the pool's size and the
    // third is its thickness.
    disc->transform().setLocalScale({0.5f, 0.5f, BloodScript::kDiscThickness});
    root.addComponent<BloodScript>()->bloodPondObject = disc->ref();
  });
  return true;
}();

// Kept apart from the gtest fixture so that the table test can build a fresh world for each of its
// cases, while the other tests inherit it through Blood. The world must stay declared before the
// registry, whose initialiser already creates an object in it.
struct BloodWorld {
  static constexpr float kDt = static_cast<float>(hvtest::TestWorld::kDt);
  hvtest::TestWorld w{"blood"};
  PoliceInvestigationScript* registry = w.make("PoliceInvestigation")->addComponent<PoliceInvestigationScript>();

  hv::GameObject* slab(const char* name, int layer, float top = 0) {
    hv::GameObject* g = w.make(name);
    g->setLayer(layer);
    // The box is 0.2 high and its centre sits 0.1 below top, so its upper face lies exactly at
    // top. With the default it spans -0.2 to 0, and it reaches 2 to each side.
    g->transform().setPosition({0, top - 0.1f, 0});
    g->addComponent<hv::BoxCollider>()->size = {4, 0.2f, 4};
    return g;
  }
  // Makes a pool from the real template at a size the test chooses. It is not entered in the
  // registry; a test that needs it there calls AddBloodPond itself.
  BloodScript* pool(float scale, const hv::Vec3& at = {0, 0.03f, 0}) {
    hv::GameObject* g = w.engine.resources().instantiate(BloodScript::kPondTemplate);
    g->transform().setPosition(at);
    auto* b = g->getComponent<BloodScript>();
    b->stopAllRoutines();  // its first growth: the case sets the size itself
    setScale(*b, scale);
    return b;
  }
  // Sets disc and collider together, so that what is shown and what a drop or mop can touch have
  // the same size. The collider's height is its second axis, while the disc's thickness is its
  // third.
  static void setScale(BloodScript& b, float s) {
    b.bloodPondObject->transform().setLocalScale({s, s, BloodScript::kDiscThickness});
    b.getComponent<hv::BoxCollider>()->size = {s, BloodScript::kColliderHeight, s};
  }
  std::vector<BloodScript*> pools() { return w.engine.findObjectsOfType<BloodScript>(); }
  BloodDropletScript* source(const std::string& pondTemplate = BloodScript::kPondTemplate) {
    hv::GameObject* g = w.make("BleedingSource");
    g->transform().setPosition({0, 1, 0});
    // The batch stays open until the function returns, so the component is added and given its
    // pool template within the same batch.
    hv::Engine::AwakeBatch batch(w.engine);
    auto* s = g->addComponent<BloodDropletScript>();
    s->bloodPondObject = pondTemplate;
    return s;
  }
  void seconds(float s) { w.step(static_cast<int>(s / kDt + 0.5f)); }
};

struct Blood : ::testing::Test, BloodWorld {};

// The growth rule over whole frames, as a pool applies it.
float grownOnce(float from) {
  const float dt = BloodWorld::kDt;
  // The target is fixed from the size at the start and does not move as the pool grows.
  const float target = from + BloodScript::kGrowthStep;
  float x = from;
  // Each frame closes a share of the gap that is left, and the share is half the elapsed time:
  // nothing on the first frame, a quarter at 0.5 s, almost half at the end. The size therefore
  // nears the target without passing it.
  for (float elapsed = 0; elapsed < 1.0f; elapsed += dt) x += (target - x) * std::clamp(elapsed * 0.5f, 0.0f, 1.0f);
  return x;
}

}  // namespace

TEST(BleedTable, a_drop_lays_a_pool_on_the_floor_grows_a_pool_and_leaves_anything_else) {
  // Each case builds what lies under the source and returns a pool if it put one there. The flag
  // grows has a meaning only for those cases; the others are judged by the number of pools.
  struct Case {
    const char* what;
    std::function<BloodScript*(BloodWorld&)> below;  // the pool already there, if any
    int poolsAfter;
    bool grows;
  };
  // The two pool cases differ only in size: the one at 0.5 grows under the drop, while the one at
  // 1.3 must keep its size, and neither gets a second pool beside it.
  const Case cases[] = {
      {"a floor",
       [](BloodWorld& f) {
         f.slab("Floor", hv::Layers::kGround);
         return nullptr;
       },
       1, false},
      {"a wall top",
       [](BloodWorld& f) {
         f.slab("Wall", hv::Layers::kStructure);
         return nullptr;
       },
       1, false},
      {"a pool on the floor",
       [](BloodWorld& f) {
         f.slab("Floor", hv::Layers::kGround);
         return f.pool(0.5f);
       },
       1, true},
      {"a pool at 1.3",
       [](BloodWorld& f) {
         f.slab("Floor", hv::Layers::kGround);
         return f.pool(1.3f);
       },
       1, false},
      {"something else on the pools' layer",
       [](BloodWorld& f) {
         // This box is on the pools' layer but has no BloodScript, so the drop finds nothing to
         // grow, and it must not lay a pool either.
         hv::GameObject* g = f.slab("NotAPool", BloodScript::kLayer);
         g->getComponent<hv::BoxCollider>()->isTrigger = true;
         return nullptr;
       },
       0, false},
      {"a floor of another layer",
       [](BloodWorld& f) {
         f.slab("Table", hv::Layers::kDefault);
         return nullptr;
       },
       0, false},
      {"nothing", [](BloodWorld&) { return nullptr; }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps pools, registry entries and drip timing from reaching the
    // next one.
    BloodWorld f;
    BloodScript* existing = c.below(f);
    const float before = existing ? existing->BloodPondScale() : 0;
    f.source();
    // The first drop comes at 2 s. The checks sit at 1.9 s and 2.1 s to pin it from both sides.
    f.seconds(1.9f);
    EXPECT_EQ(f.pools().size(), existing ? 1u : 0u) << "a drop before 2 s";
    f.seconds(0.2f);
    EXPECT_EQ(f.pools().size(), static_cast<std::size_t>(c.poolsAfter));
    // Only a pool laid by a drop is registered. One made by the helper was never entered, so with
    // an existing pool the registry stays empty.
    EXPECT_EQ(f.registry->bloodPondsOnTerritory.size(), existing ? 0u : static_cast<std::size_t>(c.poolsAfter));
    if (existing) {
      // This reaches 3.1 s, enough for the growth to show and still before the next drop at 4 s,
      // so one drop alone is measured.
      f.seconds(1.0f);
      if (c.grows) EXPECT_GT(existing->BloodPondScale(), before + 0.1f);
      else EXPECT_FLOAT_EQ(existing->BloodPondScale(), before);
    } else if (c.poolsAfter == 1) {
      EXPECT_NEAR(f.pools()[0]->transform().position().y, 0.03f, 1e-4f) << "laid just above the hit point";
    }
  }
}

TEST_F(Blood, a_source_drips_fifteen_times_in_thirty_seconds_and_then_stays_idle) {
  slab("Floor", hv::Layers::kGround);
  source("TestPonds/NoCollider");
  // Fifteen drops, one every 2 s, end at 30 s; the extra 0.1 s makes sure the last one has been
  // counted. The second half minute must add none.
  seconds(30.1f);
  EXPECT_EQ(pools().size(), 15u);
  seconds(30.0f);
  EXPECT_EQ(pools().size(), 15u);
  EXPECT_EQ(registry->bloodPondsOnTerritory.size(), 15u);
}

TEST_F(Blood, a_growth_closes_the_gap_over_a_second_and_two_at_once_share_one_target) {
  BloodScript* one = pool(1.0f);
  BloodScript* two = pool(1.0f, {3, 0.03f, 0});
  one->ScaleBloodPond();
  two->ScaleBloodPond();
  two->ScaleBloodPond();
  // The two pools have to be compared midway. After the full second both are so close to 1.2 that
  // the faster one could hardly be told apart.
  seconds(0.5f);
  EXPECT_GT(one->BloodPondScale(), 1.0f);
  EXPECT_GT(two->BloodPondScale(), one->BloodPondScale()) << "two growths close the gap faster";
  seconds(1.0f);
  EXPECT_NEAR(one->BloodPondScale(), grownOnce(1.0f), 1e-5f);
  EXPECT_LE(one->BloodPondScale(), 1.2f);
  // Both read 1.0 when they started, so both aimed at 1.2: together they do not make 1.4.
  EXPECT_LE(two->BloodPondScale(), 1.2f + 1e-6f);
  EXPECT_GT(two->BloodPondScale(), 1.19f);
}

TEST_F(Blood, a_new_pool_starts_its_first_growth_and_shows_its_disc) {
  hv::GameObject* g = w.engine.resources().instantiate(BloodScript::kPondTemplate);
  auto* b = g->getComponent<BloodScript>();
  // Read before any step, so it is the size from which the pool's own first growth sets its
  // target.
  const float start = b->BloodPondScale();
  EXPECT_TRUE(b->bloodPondObject->activeSelf());
  seconds(1.5f);
  EXPECT_NEAR(b->BloodPondScale(), grownOnce(start), 1e-5f);
  EXPECT_TRUE(g->compareTag("Blood"));
  EXPECT_EQ(g->layer(), 16);
}

TEST_F(Blood, cleaning_unregisters_at_once_and_removes_the_pool_after_a_second) {
  BloodScript* b = pool(0.8f);
  registry->AddBloodPond(b->gameObject());
  // The registry is checked straight after this call, with no step between: the pool stops
  // counting as evidence when the cleaning begins, not when it has vanished.
  b->CleanBlood();
  EXPECT_TRUE(registry->bloodPondsOnTerritory.empty());
  EXPECT_FALSE(registry->SearchForDanger().bloodFound);
  // Halfway through the pool still exists but has shrunk; at 1.1 s, past the one second the
  // cleaning takes, it must be gone.
  seconds(0.5f);
  EXPECT_TRUE(b->gameObject().ref().alive());
  EXPECT_LT(b->BloodPondScale(), 0.8f);
  seconds(0.6f);
  EXPECT_FALSE(b->gameObject().ref().alive());
}

TEST_F(Blood, a_mop_resting_on_a_pool_cleans_it_once) {
  slab("Floor", hv::Layers::kGround);
  BloodScript* b = pool(0.8f);
  registry->AddBloodPond(b->gameObject());
  BloodScript* other = pool(0.8f, {3, 0.03f, 0});
  registry->AddBloodPond(other->gameObject());

  hv::GameObject* player = w.make("Player");
  auto* hands = player->addComponent<InteractionScript>();
  hv::GameObject* head = w.make("MopHead");
  // The mop's box spans 0 to 0.1 in height and so overlaps the pool at 0.03. It is 0.3 wide, far
  // too small to reach the second pool at x = 3.
  head->transform().setPosition({0, 0.05f, 0});
  auto* box = head->addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = {0.3f, 0.1f, 0.3f};
  // Kinematic, so the head stays where the test puts it and does not fall.
  head->addComponent<hv::Rigidbody>()->isKinematic = true;
  head->addComponent<MopScript>()->Init(*hands);
  seconds(0.2f);
  // Taken after a short settling time. The later checks count against this number, so routines
  // that were already running do not matter.
  const std::size_t routinesBefore = w.engine.routines().liveCount();

  hands->isCleaningTheFloor = true;
  seconds(0.5f);  // thirty steps resting on the pool
  ASSERT_TRUE(b->IsBeingCleaned()) << "the mop never touched the pool";
  EXPECT_EQ(w.engine.routines().liveCount(), routinesBefore + 1) << "one cleaning, however many steps";
  EXPECT_TRUE(hands->isDoingSomethingIllegal);
  // The other pool still counts: the cleaning took exactly its own pool off the registry.
  ASSERT_EQ(registry->bloodPondsOnTerritory.size(), 1u);
  EXPECT_TRUE(registry->bloodPondsOnTerritory[0].is(&other->gameObject()));
  // Together with the 0.5 s above this makes 1.2 s of cleaning, past the second it needs.
  seconds(0.7f);
  EXPECT_FALSE(b->gameObject().ref().alive()) << "the cleaning's end removes the pool";
  EXPECT_EQ(w.engine.routines().liveCount(), routinesBefore) << "its routines end with it";
}

TEST_F(Blood, a_mop_not_in_use_or_not_bound_cleans_nothing) {
  slab("Floor", hv::Layers::kGround);
  BloodScript* b = pool(0.8f);
  hv::GameObject* player = w.make("Player");
  auto* hands = player->addComponent<InteractionScript>();
  hv::GameObject* head = w.make("MopHead");
  head->transform().setPosition({0, 0.05f, 0});
  auto* box = head->addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = {0.3f, 0.1f, 0.3f};
  head->addComponent<hv::Rigidbody>()->isKinematic = true;
  auto* mop = head->addComponent<MopScript>();
  seconds(0.5f);
  EXPECT_FALSE(b->IsBeingCleaned()) << "not bound to the hands";
  mop->Init(*hands);
  seconds(0.5f);
  EXPECT_FALSE(b->IsBeingCleaned()) << "the player is not cleaning";
  // The mop has been lying on the pool all along, so no new contact happens here. Cleaning must
  // begin from a contact that already exists, as soon as the mop is both bound and in use.
  hands->isCleaningTheFloor = true;
  seconds(0.2f);
  EXPECT_TRUE(b->IsBeingCleaned());
}

TEST_F(Blood, a_falling_drop_lays_a_pool_on_the_floor) {
  slab("Floor", hv::Layers::kGround);
  hv::GameObject* drop = w.engine.resources().instantiate(BloodScript::kDropTemplate);
  drop->transform().setPosition({0, 0.5f, 0});
  // From 0.5 at one metre a second the drop is at 0.1 after 0.4 s and has not landed. The next 0.2
  // s take it past the floor at 0.
  seconds(0.4f);
  EXPECT_TRUE(pools().empty());
  EXPECT_NEAR(drop->transform().position().y, 0.1f, 0.02f) << "one metre a second";
  seconds(0.2f);
  EXPECT_FALSE(drop->ref().alive());
  ASSERT_EQ(pools().size(), 1u);
  EXPECT_EQ(registry->bloodPondsOnTerritory.size(), 1u);
}

TEST_F(Blood, a_drop_on_a_pool_grows_it_and_a_drop_on_anything_else_on_its_layer_just_ends) {
  slab("Floor", hv::Layers::kGround);
  BloodScript* b = pool(0.6f);
  hv::GameObject* drop = w.engine.resources().instantiate(BloodScript::kDropTemplate);
  drop->transform().setPosition({0, 0.3f, 0});
  // The drop needs at most 0.3 s to come down, which leaves more than the one second a growth
  // takes. The pool then nears 0.8, well above the 0.7 asked for.
  seconds(1.5f);
  EXPECT_FALSE(drop->ref().alive());
  EXPECT_EQ(pools().size(), 1u);
  EXPECT_GT(b->BloodPondScale(), 0.7f);

  hv::GameObject* fake = w.make("NotAPool");
  fake->setLayer(BloodScript::kLayer);
  // The floor ends at x = 2, so at x = 5 only this box can stop the drop. If the drop ignored it,
  // it would still be falling at the check.
  fake->transform().setPosition({5, 0.03f, 0});
  auto* box = fake->addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = {1, 0.06f, 1};
  hv::GameObject* second = w.engine.resources().instantiate(BloodScript::kDropTemplate);
  second->transform().setPosition({5, 0.3f, 0});
  seconds(0.5f);
  EXPECT_FALSE(second->ref().alive());
  EXPECT_EQ(pools().size(), 1u);
}

TEST_F(Blood, a_drop_that_meets_no_floor_is_gone_after_ten_seconds) {
  slab("Table", hv::Layers::kDefault);
  hv::GameObject* drop = w.engine.resources().instantiate(BloodScript::kDropTemplate);
  drop->transform().setPosition({0, 0.5f, 0});
  // The drop's life is bounded at ten seconds, so it is checked at 9.5 s and again at 10.1 s.
  seconds(9.5f);
  EXPECT_TRUE(drop->ref().alive()) << "it falls through what is not a floor";
  seconds(0.6f);
  EXPECT_FALSE(drop->ref().alive());
  EXPECT_TRUE(pools().empty());
}

TEST_F(Blood, at_time_scale_zero_no_drop_falls_and_no_pool_changes) {
  slab("Floor", hv::Layers::kGround);
  BloodScript* growing = pool(0.6f);
  growing->ScaleBloodPond();
  BloodScript* cleaned = pool(0.6f, {3, 0.03f, 0});
  cleaned->CleanBlood();
  hv::GameObject* drop = w.engine.resources().instantiate(BloodScript::kDropTemplate);
  drop->transform().setPosition({-3, 0.5f, 0});
  source();
  // Growth, cleaning, drop and source are all set going before time stops. At normal speed five
  // seconds would finish the growth, remove the cleaned pool, land the drop or carry it far down,
  // and bring two drips from the source, so each check below would notice a part that ignores the
  // time scale.
  w.engine.setTimeScale(0);
  seconds(5.0f);
  EXPECT_FLOAT_EQ(growing->BloodPondScale(), 0.6f);
  EXPECT_FLOAT_EQ(cleaned->BloodPondScale(), 0.6f);
  EXPECT_TRUE(cleaned->gameObject().ref().alive());
  EXPECT_FLOAT_EQ(drop->transform().position().y, 0.5f);
  EXPECT_EQ(pools().size(), 2u);
}
