#pragma once
// Internal to platform/physics: the physics world's broadphase. Game code never includes this.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hv::physics_detail {

class TreeBroadphase;

// A tree of boxes, each a proxy's, for finding the ones a box overlaps. Every node's box holds its
// children's boxes, as in Bullet's trees; the shape is its own (balanced as it goes), so only
// which leaves a query finds is the same, never the order. Its nodes sit in one array.
// A leaf that moves to a box a node a few levels above still holds stays where it is, and the
// nodes above take their children's boxes again (a walking NPC's leaf in Bullet's tree is
// refitted every few steps, and each refit took this leaf out and put it back in).
class BoxTree {
 public:
  BoxTree() {
    nodes_.reserve(2048);
    stack_.reserve(64);
  }
  int insert(const btDbvtVolume& box, btDbvtProxy* proxy);  // the new leaf
  void remove(int leaf);
  void update(int leaf, const btDbvtVolume& box);
  const btDbvtVolume& box(int leaf) const { return nodes_[leaf].box; }
  btDbvtProxy* proxy(int leaf) const { return nodes_[leaf].proxy; }
  // Appends to `out` the proxy of every leaf whose box overlaps `box`, but `skip`'s.
  void overlapping(const btDbvtVolume& box, const btDbvtProxy* skip, std::vector<btDbvtProxy*>& out);

 private:
  struct Node {
    btDbvtVolume box;
    btDbvtProxy* proxy = nullptr;
    int parent = -1;
    int child[2] = {-1, -1};  // none for a leaf
    int height = 0;           // 0 for a leaf; -1 for a node on the free list
    bool leaf() const { return child[0] < 0; }
  };
  int allocate();
  void release(int node);
  void insertLeaf(int leaf);
  void removeLeaf(int leaf);
  int balance(int a);
  // Puts right every box and height from `node` up to the root, balancing on the way.
  void refitFrom(int node);

  std::vector<Node> nodes_;
  std::vector<int> stack_;
  int root_ = -1;
  int free_ = -1;
};

// The pair cache the broadphase keeps, told of pairs added from outside the broadphase's own
// searches (see TreeBroadphase::settleCounts).
struct WatchedPairCache : btHashedOverlappingPairCache {
  TreeBroadphase* owner = nullptr;
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
};

struct WatchedPairCacheHolder {
  WatchedPairCache watchedCache;
};

// Bullet's tree broadphase, but a proxy that can have no pairs (pairless() says which: an NPC's
// sight volume, on a layer that meets nothing) is moved without looking for any. Such a volume
// overlaps hundreds of level pieces and escapes its fattened bounds most steps; each time, every
// overlap went through the pair cache only to be filtered out. The trees are updated exactly as
// before, so queries and the order pairs are found in stay the same; the other proxies' pairs are
// searched for here too, the way Bullet searches (see searchPairs).
//
// The only other trace such a search leaves is its count of overlaps: every overlap the tree
// search finds, pair or not, adds one to m_newpairs, and the next collide() looks at
// min(pairs, max(m_newpairs, pairs * m_cupdates / 100)) pairs in its clean-up, then starts the
// count again at 1; nothing else reads it.
// So the count matters only until it reaches the number of pairs: from there the clean-up looks
// at every pair. Between two collide() calls, pairs - m_newpairs never grows through the
// broadphase's own searches (a pair added there is one overlap counted) nor through removals;
// only a pair added from outside them (the world's own look for pairs after a layer changed) can
// grow it. So a pairless proxy's walk stops as soon as its overlaps make up the difference (at
// once when there is none), and the walks it cut short are remembered; should a pair come from
// outside before the next collide(), those walks are counted in full first, exactly as they would
// have counted then (see settleCounts), and the clean-up sees the same count as before.
//
// The other proxies' searches meet the sight volumes too: a moving NPC's capsule overlaps the
// sight volumes of every NPC near it, a hundred and more in a crowded school, every one of them
// turned down by the filter. Once the count covers the pairs (see searchPairs), such a search
// looks in the dynamic tree only among the proxies that can have pairs, kept in a tree of their
// own; the fixed tree (the level, and whatever stands still) is searched as the base does.
class TreeBroadphase : private WatchedPairCacheHolder, public btDbvtBroadphase {
 public:
  TreeBroadphase();
  ~TreeBroadphase() override;
  TreeBroadphase(const TreeBroadphase&) = delete;
  TreeBroadphase& operator=(const TreeBroadphase&) = delete;

  // Whether the proxy can have no pair: the filter would turn down every overlap found for it.
  // The filter must be a function of the two proxies alone: it decides the same whenever asked.
  virtual bool pairless(const btBroadphaseProxy* p) const = 0;
  // A number that stays the same for as long as pairless() gives every proxy the same answer,
  // and changes when it may not; 0 (this default) when there is no such number: then every
  // search asks the proxies that were pairless again.
  virtual std::uint64_t pairlessEpoch() const { return 0; }

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                 int group, int mask, btDispatcher* d) override;
  void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* d) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* d) override;
  void calculateOverlappingPairs(btDispatcher* d) override;
  void resetPool(btDispatcher* d) override;

  // Brings m_newpairs to what the full walks would have made it. Called before a pair is added
  // from outside the broadphase's searches; does nothing when no walk was cut short.
  void settleCounts();

  // How the walks of moved pairless proxies went, since the broadphase was made.
  struct Walks {
    std::size_t full = 0;     // counted every overlap
    std::size_t stopped = 0;  // stopped once the clean-up was bound to look at every pair
    std::size_t skipped = 0;  // not needed at all: the count had reached the pairs already
    std::size_t settled = 0;  // cut short, then counted in full as a pair came from outside
    std::size_t amongPairable = 0;  // searches of other proxies that looked only among those
    std::size_t fixedFromNear = 0;  // searches of the fixed tree answered from a proxy's near list
    std::size_t nearListsMade = 0;  // near lists made (again) by walking the fixed tree
  };
  const Walks& walks() const { return walks_; }
  // setAabb calls whose box the proxy's leaf in the dynamic tree still held (see keepsLeaf).
  std::size_t leavesKept() const { return leavesKept_; }

 private:
  friend struct WatchedPairCache;

  // A walk cut short: the proxy's id and box then, where the change log stood, what it counted.
  struct Owed {
    btDbvtVolume box;
    std::size_t since = 0;
    int uid = 0;
    int counted = 0;
  };
  // A leaf that changed while a walk was owed, with its box before the change.
  struct Change {
    enum Kind { Moved, Created, Destroyed };
    btDbvtVolume box;
    btDbvtProxy* proxy = nullptr;
    int uid = 0;
    Kind kind = Moved;
  };

  // setAabb for a proxy of the dynamic tree, when its leaf still holds the new box: does what
  // the base would and says true; false (and nothing done) otherwise.
  bool keepsLeaf(btDbvtProxy* p, const btVector3& aabbMin, const btVector3& aabbMax);
  // Offers the pairs of a proxy that moved to the pair cache, as the base's search would.
  void searchPairs(btDbvtProxy* p);
  // The walk both searches make of one tree: every leaf whose box overlaps p's (p's own aside)
  // is offered to the pair cache, the tree's proxy first, second child before first; how many.
  int offerOverlaps(const btDbvtNode* root, btDbvtProxy* p);
  // offerOverlaps of the fixed tree, answered from p's near list when it still holds (see Near).
  int offerFixedOverlaps(btDbvtProxy* p);

  // The fixed tree's leaves whose boxes overlap a box somewhat larger than a moving proxy's leaf,
  // as they stood when fixedChanges_ was `version`. A walking NPC's capsule leaves its leaf every
  // few steps, and each time Bullet walks the level's tree for the pieces it overlaps: while no
  // leaf came into the fixed tree, left it or moved, and the leaf is still inside `reach`, the
  // pieces it overlaps are among these (and their nodes are still theirs: a leaf's node lives
  // for as long as the leaf is in the tree).
  struct Near {
    std::uint64_t version = 0;
    btDbvtVolume reach;
    std::vector<const btDbvtNode*> leaves;
  };
  Near& nearOf(const btDbvtProxy* p);
  // searchPairs once the count covers the pairs: the same pairs offered in the same order, the
  // dynamic tree's from the tree of the proxies there that can have pairs.
  void searchPairable(btDbvtProxy* p);

  // Which proxies are in pairable_: the ones in the dynamic tree that were not pairless when
  // last asked, with their boxes kept equal to their leaves' boxes. The others that can pair
  // wait in the fixed tree (kFixed) until they move again.
  void track(btDbvtProxy* p);
  void untrack(btDbvtProxy* p);
  void setAside(btDbvtProxy* p);
  void bringBack(btDbvtProxy* p);
  // Takes in the proxies set aside that can have pairs now.
  void recheckSetAside();
  // After the base moved p: its place in pairable_, with its leaf's box.
  void follow(btDbvtProxy* p) {
    const int at = slotOf(p);
    if (at == kFixed && p->stage != STAGECOUNT) {
      slot(p) = pairable_.insert(p->leaf->volume, p);
    } else if (at >= 0 && NotEqual(pairable_.box(at), p->leaf->volume)) {
      pairable_.update(at, p->leaf->volume);
    }
  }
  // By proxy id: its leaf in pairable_ (0 and up), in the fixed tree, set aside at index
  // kSetAside - slot, or untracked.
  static constexpr int kUntracked = -1;
  static constexpr int kFixed = -2;
  static constexpr int kSetAside = -3;
  int slotOf(const btDbvtProxy* p) const {
    const auto id = static_cast<std::size_t>(p->m_uniqueId);
    return id < slots_.size() ? slots_[id] : kUntracked;
  }
  int& slot(const btDbvtProxy* p);

  void forgetOwed() {
    owed_.clear();
    changes_.clear();
  }

  std::vector<Owed> owed_;
  std::vector<Change> changes_;
  std::vector<const btDbvtNode*> stack_;
  BoxTree pairable_;
  std::vector<int> slots_;
  std::vector<btDbvtProxy*> setAside_;
  std::uint64_t epoch_ = 0;  // pairlessEpoch() when setAside_ was last looked at
  std::vector<btDbvtProxy*> found_;
  std::vector<btDbvtProxy*> moving_;  // to the fixed tree in this collide()
  // Goes up by one whenever a leaf comes into the fixed tree, leaves it or moves in it (the tree
  // is rebalanced every collide(), which changes no leaf); starts at 1, so a Near of 0 holds
  // nothing.
  std::uint64_t fixedChanges_ = 1;
  std::vector<Near> near_;  // by proxy id
  std::vector<const btDbvtNode*> fresh_;
  bool searching_ = false;  // inside one of the base's own searches, which count what they add
  Walks walks_;
  std::size_t leavesKept_ = 0;
};

}  // namespace hv::physics_detail
