#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <climits>

namespace hv::physics_detail {

namespace {

// Leaves under `root` whose boxes overlap `box`, leaving out those `skip` names, up to `bound`.
// A node's box holds its children's boxes, so a leaf is reached exactly when its own box
// overlaps: the number is the one Bullet's tree-against-leaf search finds, whatever the shape of
// the tree.
template <class Skip>
int countLeaves(const btDbvtNode* root, const btDbvtVolume& box, int bound, Skip skip, std::vector<const btDbvtNode*>& stack) {
  if (!root || bound <= 0) return 0;
  int n = 0;
  stack.clear();
  stack.push_back(root);
  do {
    const btDbvtNode* node = stack.back();
    stack.pop_back();
    if (!Intersect(node->volume, box)) continue;
    if (node->isinternal()) {
      stack.push_back(node->childs[0]);
      stack.push_back(node->childs[1]);
    } else if (!skip(node) && ++n == bound) {
      break;
    }
  } while (!stack.empty());
  return n;
}

}  // namespace

btBroadphasePair* WatchedPairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  if (owner && !owner->searching_) owner->settleCounts();
  return btHashedOverlappingPairCache::addOverlappingPair(a, b);
}

TreeBroadphase::TreeBroadphase() : WatchedPairCacheHolder(), btDbvtBroadphase(&watchedCache) { watchedCache.owner = this; }

TreeBroadphase::~TreeBroadphase() { watchedCache.owner = nullptr; }

btBroadphaseProxy* TreeBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                               int group, int mask, btDispatcher* d) {
  searching_ = true;
  auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, d));
  searching_ = false;
  if (!owed_.empty()) changes_.push_back({{}, p, p->m_uniqueId, Change::Created});
  return p;
}

void TreeBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* d) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  if (!owed_.empty()) changes_.push_back({p->leaf->volume, p, p->m_uniqueId, Change::Destroyed});
  btDbvtBroadphase::destroyProxy(proxy, d);
}

void TreeBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* d) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  const bool logging = !owed_.empty();
  btDbvtVolume before;
  if (logging) before = p->leaf->volume;
  if (m_deferedcollide) {  // someone else's deferral: the base does it all in collide()
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, d);
    if (logging && NotEqual(before, p->leaf->volume)) changes_.push_back({before, p, p->m_uniqueId, Change::Moved});
    return;
  }
  // The base moves the leaf without searching; the search it would have made follows here. It
  // searches when the proxy leaves the fixed tree or its leaf had to be refitted.
  const bool wasFixed = p->stage == STAGECOUNT;
  const unsigned updatesDone = m_updates_done;
  m_deferedcollide = true;
  btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, d);
  m_deferedcollide = false;
  if (logging && NotEqual(before, p->leaf->volume)) changes_.push_back({before, p, p->m_uniqueId, Change::Moved});
  if (!wasFixed && m_updates_done == updatesDone) return;
  if (!pairless(proxy)) {
    searchPairs(p);
    return;
  }

  // What the clean-up still lacks to look at every pair; once the count covers it, more
  // overlaps change nothing.
  const int deficit = m_paircache->getNumOverlappingPairs() - m_newpairs;
  const btDbvtNode* own = p->leaf;
  auto isOwn = [own](const btDbvtNode* leaf) { return leaf == own; };
  int n = countLeaves(m_sets[FIXED_SET].m_root, own->volume, deficit, isOwn, stack_);
  n += countLeaves(m_sets[DYNAMIC_SET].m_root, own->volume, deficit - n, isOwn, stack_);
  m_newpairs += n;
  if (n < deficit) {
    ++walks_.full;
    return;
  }
  ++(deficit > 0 ? walks_.stopped : walks_.skipped);
  owed_.push_back({own->volume, changes_.size(), p->m_uniqueId, n});
}

void TreeBroadphase::searchPairs(btDbvtProxy* p) {
  // Bullet's search (collideTTpersistentStack of each tree's root against the leaf, the fixed
  // tree first) keeps a stack of node pairs; this one holds the leaf's box and keeps nodes. The
  // nodes come off the stack in the same order (second child first), the leaf itself is passed
  // over as Bullet passes over a pair of a node with itself, and every leaf whose box overlaps is
  // offered to the pair cache as Bullet's tree collider offers it (the tree's proxy first) and
  // counted: the same pairs, added in the same order, and the same count.
  const btDbvtNode* own = p->leaf;
  searching_ = true;
  for (const btDbvtNode* root : {m_sets[FIXED_SET].m_root, m_sets[DYNAMIC_SET].m_root}) {
    if (!root) continue;
    stack_.clear();
    stack_.push_back(root);
    do {
      const btDbvtNode* node = stack_.back();
      stack_.pop_back();
      if (node == own || !Intersect(node->volume, own->volume)) continue;
      if (node->isinternal()) {
        stack_.push_back(node->childs[0]);
        stack_.push_back(node->childs[1]);
      } else {
        m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(node->data), p);
        ++m_newpairs;
      }
    } while (!stack_.empty());
  }
  searching_ = false;
}

void TreeBroadphase::settleCounts() {
  if (owed_.empty()) return;
  // The owed walks are done now, on today's trees, and every leaf that changed since a walk was
  // cut short is put back as it stood then: its box before its first change after that (none if
  // it was made after), in place of its box now (none if it is gone).
  std::vector<int> gone;
  for (const Change& c : changes_)
    if (c.kind == Change::Destroyed) gone.push_back(c.uid);
  std::vector<int> seen;
  for (const Owed& o : owed_) {
    auto notCounted = [uid = o.uid](const btDbvtNode* leaf) { return static_cast<const btDbvtProxy*>(leaf->data)->m_uniqueId == uid; };
    int n = countLeaves(m_sets[FIXED_SET].m_root, o.box, INT_MAX, notCounted, stack_);
    n += countLeaves(m_sets[DYNAMIC_SET].m_root, o.box, INT_MAX, notCounted, stack_);
    seen.clear();
    for (std::size_t i = o.since; i < changes_.size(); ++i) {
      const Change& c = changes_[i];
      if (c.uid == o.uid || std::find(seen.begin(), seen.end(), c.uid) != seen.end()) continue;
      seen.push_back(c.uid);
      if (c.kind != Change::Created && Intersect(c.box, o.box)) ++n;
      if (std::find(gone.begin(), gone.end(), c.uid) == gone.end() && Intersect(c.proxy->leaf->volume, o.box)) --n;
    }
    m_newpairs += n - o.counted;
    ++walks_.settled;
  }
  forgetOwed();
}

void TreeBroadphase::calculateOverlappingPairs(btDispatcher* d) {
  // Nothing came from outside since the cut-short walks, so the clean-up looks at every pair
  // either way: what they owe no longer matters.
  forgetOwed();
  searching_ = true;
  btDbvtBroadphase::calculateOverlappingPairs(d);
  searching_ = false;
}

void TreeBroadphase::resetPool(btDispatcher* d) {
  btDbvtBroadphase::resetPool(d);
  if (m_sets[DYNAMIC_SET].m_leaves + m_sets[FIXED_SET].m_leaves == 0) forgetOwed();
}

}  // namespace hv::physics_detail
