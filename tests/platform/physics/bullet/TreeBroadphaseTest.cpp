// The physics world's broadphase against Bullet's own, driven the same way: level pieces, small
// movers that pair with them, and large sight volumes that pair with nothing, moving, pausing,
// teleporting, coming and going, and changing layer with their pairs looked for again from
// outside the broadphase, as the world does. After every step both must hold the same pairs in
// the same order and have cleaned up from the same place.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "platform/physics/Broadphase.h"

using hv::physics_detail::TreeBroadphase;

namespace {

constexpr int kLevel = 1, kMover = 2, kSight = 4;

bool sight(const btBroadphaseProxy* p) { return p->m_collisionFilterGroup == kSight; }

// Sight volumes pair with nothing, level pieces not with each other.
struct Filter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (sight(a) || sight(b)) return false;
    return a->m_collisionFilterGroup != kLevel || b->m_collisionFilterGroup != kLevel;
  }
};

struct WorldBroadphase : TreeBroadphase {
  bool pairless(const btBroadphaseProxy* p) const override { return sight(p); }
};

// Moves sight volumes without a search and without counting what they overlap: what the world's
// broadphase would do if it got its count wrong.
struct UncountedBroadphase : btDbvtBroadphase {
  void setAabb(btBroadphaseProxy* p, const btVector3& mn, const btVector3& mx, btDispatcher* d) override {
    m_deferedcollide = sight(p);
    btDbvtBroadphase::setAabb(p, mn, mx, d);
    m_deferedcollide = false;
  }
};

// The pairs a proxy's box overlaps, added straight to the cache: the world's look for pairs
// after a layer changed.
struct AddPairs : btBroadphaseAabbCallback {
  btBroadphaseProxy* self = nullptr;
  btOverlappingPairCache* cache = nullptr;
  int offered = 0;
  bool process(const btBroadphaseProxy* other) override {
    if (other == self) return true;
    cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
    ++offered;
    return true;
  }
};

struct Scenario {
  unsigned seed;
  int sights;
  float sightSize;   // largest half extent of a sight volume
  int movers;
  float teleports;   // chance something jumps elsewhere in a step
  float relayers;    // chance a step changes someone's layer, and that it replaces a mover
  float creeps = 0;     // chance a mover that would move creeps instead, mostly inside its leaf
  bool again = false;   // every moving box is set once more, unchanged, before the step ends
};

// One broadphase and its proxies; every side of a run gets the very same calls.
struct Side {
  btDbvtBroadphase& bp;
  Filter filter;
  std::vector<btBroadphaseProxy*> proxies;
  explicit Side(btDbvtBroadphase& b) : bp(b) { bp.getOverlappingPairCache()->setOverlapFilterCallback(&filter); }
  // The proxies of each stage's list, front first, and the fixed tree's last.
  std::vector<std::vector<int>> stages() {
    std::vector<std::vector<int>> out;
    for (btDbvtProxy* root : bp.m_stageRoots) {
      out.emplace_back();
      for (btDbvtProxy* p = root; p; p = p->links[1]) out.back().push_back(p->getUid());
    }
    return out;
  }
  std::vector<std::pair<int, int>> pairs() {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& a = bp.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < a.size(); ++i) out.emplace_back(a[i].m_pProxy0->getUid(), a[i].m_pProxy1->getUid());
    return out;
  }
};

// After a whole step the two broadphases hold the same pairs, in the same order, and have handed
// out as many pair ids.
bool sameAfterStep(Side& a, Side& b, const btDbvtBroadphase& plain, const WorldBroadphase& world, int step) {
  EXPECT_EQ(a.pairs(), b.pairs()) << "after step " << step;
  EXPECT_EQ(plain.m_cid, world.m_cid) << "after step " << step;
  return a.pairs() == b.pairs() && plain.m_cid == world.m_cid;
}

struct Body {
  btVector3 center, half;
  int group;
};

// What `check` is called after.
enum class After { Move, OutsidePairs, Step };

// Runs the scenario on every side at once and calls `check` after each move, each look for pairs
// from outside and each step.
void run(const Scenario& s, std::vector<Side*> sides, int steps, const std::function<void(After, int)>& check) {
  std::mt19937 rng(s.seed);
  auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  auto chance = [&](float p) { return uniform(0, 1) < p; };
  std::vector<Body> bodies;
  auto place = [&](std::size_t i) {
    for (Side* side : sides) side->bp.setAabb(side->proxies[i], bodies[i].center - bodies[i].half, bodies[i].center + bodies[i].half, nullptr);
  };
  auto add = [&](const Body& b) {
    bodies.push_back(b);
    for (Side* side : sides)
      side->proxies.push_back(side->bp.createProxy(b.center - b.half, b.center + b.half, 0, nullptr, b.group, -1, nullptr));
  };
  // Changes a body's layer and looks for its pairs from outside the broadphase; says whether
  // any pair was offered to the caches.
  auto relayer = [&](std::size_t i, int group) {
    bodies[i].group = group;
    int offered = 0;
    for (Side* side : sides) {
      btBroadphaseProxy* p = side->proxies[i];
      p->m_collisionFilterGroup = group;
      AddPairs finder;
      finder.self = p;
      finder.cache = side->bp.getOverlappingPairCache();
      side->bp.aabbTest(p->m_aabbMin, p->m_aabbMax, finder);
      offered = finder.offered;
    }
    return offered > 0;
  };
  int step = 0;
  auto randomSpot = [&] { return btVector3(uniform(-12, 12), uniform(0, 2), uniform(-12, 12)); };

  for (int x = -10; x <= 10; x += 2)
    for (int z = -10; z <= 10; z += 2) add({btVector3(x, 0, z), btVector3(0.9f, 0.5f, 0.9f), kLevel});
  const std::size_t firstMoving = bodies.size();
  for (int i = 0; i < s.movers; ++i) add({randomSpot(), btVector3(0.4f, 1, 0.4f), kMover});
  for (int i = 0; i < s.sights; ++i) {
    float h = uniform(1, s.sightSize);
    add({randomSpot(), btVector3(h, 1, h), kSight});
  }
  for (Side* side : sides) side->bp.calculateOverlappingPairs(nullptr);

  // A mover leaves, and another comes in its place.
  auto replace = [&](std::size_t i) {
    bodies[i] = {randomSpot(), btVector3(0.4f, 1, 0.4f), kMover};
    for (Side* side : sides) {
      side->bp.destroyProxy(side->proxies[i], nullptr);
      side->proxies[i] = side->bp.createProxy(bodies[i].center - bodies[i].half, bodies[i].center + bodies[i].half, 0, nullptr, kMover, -1, nullptr);
    }
  };
  auto pick = [&] { return std::uniform_int_distribution<std::size_t>(firstMoving, bodies.size() - 1)(rng); };

  for (; step < steps; ++step) {
    // Some steps move things twice, as when the world syncs before a query in mid-frame. A layer
    // changes, or a mover is replaced, at some point among the last moves.
    const int passes = chance(0.5f) ? 2 : 1;
    const std::size_t relayerAt = chance(s.relayers) ? pick() : 0;
    const std::size_t replaceAt = chance(s.relayers) ? pick() : 0;
    for (int pass = 0; pass < passes; ++pass)
      for (std::size_t i = firstMoving; i < bodies.size(); ++i) {
        if (pass + 1 == passes && i == replaceAt) replace(i);
        if (pass + 1 == passes && i == relayerAt)
          check(relayer(i, bodies[i].group == kSight ? kMover : kSight) ? After::OutsidePairs : After::Move, step);
        Body& b = bodies[i];
        if (chance(s.teleports)) {
          b.center = randomSpot();
        } else if (b.group == kSight) {
          if (chance(0.3f)) continue;  // stands still, and goes over to the fixed tree
          b.center += btVector3(uniform(-0.6f, 0.6f), 0, uniform(-0.6f, 0.6f));
        } else if (s.creeps > 0 && chance(s.creeps)) {
          b.center += btVector3(uniform(-0.03f, 0.03f), 0, uniform(-0.03f, 0.03f));
        } else if (chance(0.6f)) {
          b.center += btVector3(uniform(-0.3f, 0.3f), 0, uniform(-0.3f, 0.3f));
        } else {
          continue;
        }
        place(i);
        check(After::Move, step);
      }
    // The world's own pass over what moves, after its sync has set the same boxes.
    if (s.again)
      for (std::size_t i = firstMoving; i < bodies.size(); ++i) {
        place(i);
        check(After::Move, step);
      }
    for (Side* side : sides) side->bp.calculateOverlappingPairs(nullptr);
    check(After::Step, step);
  }
  for (Side* side : sides)
    for (btBroadphaseProxy* p : side->proxies) side->bp.destroyProxy(p, nullptr);
}

const Scenario kScenarios[] = {
    // seed, sights, sight size, movers, teleports, relayers
    {1, 4, 6, 30, 0.05f, 0.05f},
    {2, 8, 9, 20, 0.10f, 0.10f},
    {3, 2, 3, 60, 0.02f, 0.02f},
    {4, 12, 12, 10, 0.20f, 0.20f},
    {5, 6, 2, 40, 0.30f, 0.50f},
    {6, 10, 8, 30, 0.25f, 0.90f},
};

// Plain Bullet and the world's broadphase, each with its side, to be given the very same calls.
struct Twins {
  btDbvtBroadphase plain;
  WorldBroadphase world;
  Side a{plain}, b{world};
};

// Runs each scenario on plain Bullet and on the world's broadphase, `steps` steps long, comparing
// the two as they go: `agrees` after every move, look for pairs from outside and step, then the
// pairs themselves after each step. The first difference says it all, so a scenario's comparison
// ends there. `tally` reads the world's broadphase once its scenario is over.
template <std::size_t N>
void compareWithBullet(const Scenario (&scenarios)[N], int steps, const std::function<bool(Twins&, After, int)>& agrees,
                       const std::function<void(const WorldBroadphase&)>& tally) {
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE("seed " + std::to_string(s.seed));
    Twins t;
    bool same = true;
    run(s, {&t.a, &t.b}, steps, [&](After after, int step) {
      if (!same) return;
      same = agrees(t, after, step);
      if (after == After::Step && same) same = sameAfterStep(t.a, t.b, t.plain, t.world, step);
    });
    tally(t.world);
  }
}

}  // namespace

TEST(TreeBroadphase, keeps_the_same_pairs_in_the_same_order_as_bullets_own) {
  TreeBroadphase::Walks total;
  compareWithBullet(
      kScenarios, 400,
      [](Twins& t, After after, int step) {
        const int pairs = t.world.getOverlappingPairCache()->getNumOverlappingPairs();
        switch (after) {
          case After::Move: {
            // A count cut short has reached the pairs already; Bullet's goes on.
            const bool same =
                t.world.m_newpairs == t.plain.m_newpairs || (t.world.m_newpairs >= pairs && t.plain.m_newpairs > t.world.m_newpairs);
            EXPECT_TRUE(same) << "count " << t.world.m_newpairs << " against " << t.plain.m_newpairs << " with " << pairs
                              << " pairs after a move in step " << step;
            return same;
          }
          case After::OutsidePairs:
            // Pairs were offered from outside the searches: the count is whole again.
            EXPECT_EQ(t.world.m_newpairs, t.plain.m_newpairs) << "after pairs from outside in step " << step;
            return t.world.m_newpairs == t.plain.m_newpairs;
          case After::Step:
            break;
        }
        return true;
      },
      [&](const WorldBroadphase& world) {
        total.full += world.walks().full;
        total.stopped += world.walks().stopped;
        total.skipped += world.walks().skipped;
        total.settled += world.walks().settled;
      });
  // Every way a walk can end came up.
  EXPECT_GT(total.full, 0u);
  EXPECT_GT(total.stopped, 0u);
  EXPECT_GT(total.skipped, 0u);
  EXPECT_GT(total.settled, 0u);
}

// The scenarios are ones where the count matters: leaving it out shows in the pairs.
TEST(TreeBroadphase, scenarios_tell_a_missing_count_from_a_right_one) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE("seed " + std::to_string(s.seed));
    btDbvtBroadphase plain;
    UncountedBroadphase uncounted;
    Side a(plain), b(uncounted);
    bool differed = false;
    run(s, {&a, &b}, 400, [&](After after, int) { differed = differed || (after == After::Step && a.pairs() != b.pairs()); });
    EXPECT_TRUE(differed);
  }
}

// Movers that creep within their leaves, and every box set a second time as the world's step
// does: the broadphase must keep Bullet's stage lists, in their order, and its update counts too,
// as well as the pairs. Then the trees take the same leaves in the same order as they go over
// to the fixed tree.
TEST(TreeBroadphase, keeps_bullets_stage_lists_when_boxes_stay_inside_their_leaves) {
  const Scenario scenarios[] = {
      // seed, sights, sight size, movers, teleports, relayers, creeps, again
      {11, 4, 6, 30, 0.05f, 0.05f, 0.7f, true},
      {12, 8, 9, 20, 0.10f, 0.10f, 0.3f, true},
      {13, 2, 3, 60, 0.02f, 0.02f, 0.9f, false},
      {14, 10, 8, 30, 0.25f, 0.90f, 0.5f, true},
  };
  std::size_t kept = 0, amongPairable = 0;
  compareWithBullet(
      scenarios, 300,
      [](Twins& t, After, int step) {
        EXPECT_EQ(t.a.stages(), t.b.stages()) << "in step " << step;
        EXPECT_EQ(t.plain.m_updates_call, t.world.m_updates_call) << "in step " << step;
        EXPECT_EQ(t.plain.m_updates_done, t.world.m_updates_done) << "in step " << step;
        return t.a.stages() == t.b.stages() && t.plain.m_updates_call == t.world.m_updates_call &&
               t.plain.m_updates_done == t.world.m_updates_done;
      },
      [&](const WorldBroadphase& world) {
        kept += world.leavesKept();
        amongPairable += world.walks().amongPairable;
      });
  EXPECT_GT(kept, 0u);
  EXPECT_GT(amongPairable, 0u);
}

// Movers walking among the level's pieces find the pieces they overlap from the lists they keep
// of what is near, made again when they walk out of them or when the fixed tree changes (movers
// that pause go over to it, and leave it as they walk on): the pairs, their order and the counts
// stay Bullet's, whether a mover creeps, strides or jumps across the level.
TEST(TreeBroadphase, finds_the_level_pieces_a_mover_meets_as_bullets_walk_finds_them) {
  const Scenario scenarios[] = {
      // seed, sights, sight size, movers, teleports, relayers, creeps, again
      {21, 0, 1, 40, 0.01f, 0.00f, 0.2f, true},
      {22, 3, 5, 40, 0.05f, 0.05f, 0.0f, false},
      {23, 6, 8, 25, 0.15f, 0.30f, 0.5f, true},
  };
  std::size_t fromNear = 0, made = 0;
  compareWithBullet(
      scenarios, 300,
      [](Twins& t, After, int step) {
        const bool same = t.world.m_newpairs == t.plain.m_newpairs ||
                          t.world.m_newpairs >= t.world.getOverlappingPairCache()->getNumOverlappingPairs();
        EXPECT_TRUE(same) << "count " << t.world.m_newpairs << " against " << t.plain.m_newpairs << " in step " << step;
        return same;
      },
      [&](const WorldBroadphase& world) {
        fromNear += world.walks().fixedFromNear;
        made += world.walks().nearListsMade;
      });
  EXPECT_GT(fromNear, 0u);
  EXPECT_GT(made, 0u);
}

// A box tree whose leaves move by small and large steps finds, for every query, exactly the
// leaves whose own boxes overlap it, however loose the boxes above them have grown.
TEST(BoxTree, finds_exactly_the_leaves_whose_own_boxes_overlap) {
  std::mt19937 rng(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  auto boxAt = [](const btVector3& c, const btVector3& h) { return btDbvtVolume::FromMM(c - h, c + h); };
  hv::physics_detail::BoxTree tree;
  std::vector<btDbvtProxy> proxies(80, btDbvtProxy(btVector3(0, 0, 0), btVector3(0, 0, 0), nullptr, 0, 0));
  std::vector<btDbvtVolume> boxes;
  std::vector<btVector3> centers;
  std::vector<int> leaves;
  const btVector3 half(0.4f, 1, 0.4f);
  for (std::size_t i = 0; i < proxies.size(); ++i) {
    centers.emplace_back(uniform(-10, 10), 0, uniform(-10, 10));
    boxes.push_back(boxAt(centers[i], half));
    leaves.push_back(tree.insert(boxes[i], &proxies[i]));
  }
  std::vector<btDbvtProxy*> found;
  for (int round = 0; round < 300; ++round) {
    for (std::size_t i = 0; i < proxies.size(); ++i) {
      // Mostly creeping (often inside the parent's box), sometimes a stride or a jump out of it.
      const float reach = round % 7 == 0 ? 3.0f : (i % 3 == 0 ? 0.4f : 0.08f);
      centers[i] += btVector3(uniform(-reach, reach), 0, uniform(-reach, reach));
      boxes[i] = boxAt(centers[i], half);
      tree.update(leaves[i], boxes[i]);
      ASSERT_FALSE(NotEqual(tree.box(leaves[i]), boxes[i]));
    }
    for (std::size_t q = 0; q < proxies.size(); q += 9) {
      found.clear();
      tree.overlapping(boxes[q], &proxies[q], found);
      std::sort(found.begin(), found.end());
      std::vector<btDbvtProxy*> expected;
      for (std::size_t i = 0; i < proxies.size(); ++i)
        if (i != q && Intersect(boxes[i], boxes[q])) expected.push_back(&proxies[i]);
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(found, expected) << "round " << round << ", query " << q;
    }
  }
  for (int leaf : leaves) tree.remove(leaf);
}

// A broadphase told when the pairless answers may change, as the world tells it of layer changes.
struct EpochBroadphase : WorldBroadphase {
  std::uint64_t epoch = 1;
  std::uint64_t pairlessEpoch() const override { return epoch; }
};

// A sight volume turns into one that pairs while nothing looks for its pairs from outside: only
// the mover's own searches, among the proxies that can pair, can find it, so they must take the
// volume back in once the epoch moves on, and trust the epoch while it stands.
TEST(TreeBroadphase, a_proxy_no_longer_pairless_is_searched_once_the_epoch_moves_on) {
  btDbvtBroadphase plain;
  EpochBroadphase world;
  Side a(plain), b(world);
  const struct {
    btVector3 center, half;
    int group;
  } bodies[] = {{{0, 0, 0}, {3, 1, 3}, kLevel}, {{0, 0, 0}, {5, 1, 5}, kSight}, {{-2, 0, 0}, {0.4f, 1, 0.4f}, kMover}};
  for (Side* side : {&a, &b})
    for (const auto& body : bodies)
      side->proxies.push_back(side->bp.createProxy(body.center - body.half, body.center + body.half, 0, nullptr, body.group, -1, nullptr));
  auto stepAll = [&](int step) {
    // Back and forth, clear of its last box each time: every move searches.
    const btVector3 at(step % 2 ? 2.0f : -2.0f, 0, 0), half(0.4f, 1, 0.4f);
    for (Side* side : {&a, &b}) {
      side->bp.setAabb(side->proxies[2], at - half, at + half, nullptr);
      side->bp.calculateOverlappingPairs(nullptr);
    }
  };
  for (int step = 0; step < 4; ++step) stepAll(step);
  ASSERT_EQ(b.pairs().size(), 1u);
  ASSERT_GT(world.walks().amongPairable, 0u);

  for (Side* side : {&a, &b}) side->proxies[1]->m_collisionFilterGroup = kMover;
  ++world.epoch;
  for (int step = 4; step < 8; ++step) {
    stepAll(step);
    EXPECT_EQ(a.pairs(), b.pairs()) << "after step " << step;
  }
  EXPECT_EQ(b.pairs().size(), 2u);
  for (Side* side : {&a, &b})
    for (btBroadphaseProxy* p : side->proxies) side->bp.destroyProxy(p, nullptr);
}
