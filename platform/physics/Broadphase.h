#pragma once
// Internal to platform/physics: the physics world's broadphase. Game code never includes this.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <cstddef>
#include <vector>

namespace hv::physics_detail {

class TreeBroadphase;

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
class TreeBroadphase : private WatchedPairCacheHolder, public btDbvtBroadphase {
 public:
  TreeBroadphase();
  ~TreeBroadphase() override;
  TreeBroadphase(const TreeBroadphase&) = delete;
  TreeBroadphase& operator=(const TreeBroadphase&) = delete;

  // Whether the proxy can have no pair: the filter would turn down every overlap found for it.
  virtual bool pairless(const btBroadphaseProxy* p) const = 0;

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
  };
  const Walks& walks() const { return walks_; }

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

  // Offers the pairs of a proxy that moved to the pair cache, as the base's search would.
  void searchPairs(btDbvtProxy* p);

  void forgetOwed() {
    owed_.clear();
    changes_.clear();
  }

  std::vector<Owed> owed_;
  std::vector<Change> changes_;
  std::vector<const btDbvtNode*> stack_;
  bool searching_ = false;  // inside one of the base's own searches, which count what they add
  Walks walks_;
};

}  // namespace hv::physics_detail
