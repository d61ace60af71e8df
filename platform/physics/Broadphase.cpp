#include "platform/physics/Broadphase.h"

#include <algorithm>
#include <climits>

namespace hv::physics_detail {

namespace {

// Calls `leaf` for each leaf under `root` whose box overlaps `box`, in the order Bullet's
// tree-against-leaf search reaches them (a node's second child before its first), until `leaf`
// answers false. A node's box holds its children's boxes, so a leaf is reached exactly when its
// own box overlaps, whatever the shape of the tree.
// A node's children are tested before going down, and only a first child that overlaps waits
// on the stack while the second is taken at once: the same nodes are reached in the same order
// as when every child went on the stack and was tested as it came off.
template <class Leaf>
void forOverlappingLeaves(const btDbvtNode* root, const btDbvtVolume& box, std::vector<const btDbvtNode*>& stack, Leaf leaf) {
  stack.clear();
  if (!Intersect(root->volume, box)) return;
  const btDbvtNode* node = root;
  for (;;) {
    if (node->isinternal()) {
      const btDbvtNode* first = node->childs[0];
      const btDbvtNode* second = node->childs[1];
      const bool firstMeets = Intersect(first->volume, box);
      if (Intersect(second->volume, box)) {
        if (firstMeets) stack.push_back(first);
        node = second;
        continue;
      }
      if (firstMeets) {
        node = first;
        continue;
      }
    } else if (!leaf(node)) {
      return;
    }
    if (stack.empty()) return;
    node = stack.back();
    stack.pop_back();
  }
}

// Leaves under `root` whose boxes overlap `box`, leaving out those `skip` names, up to `bound`:
// the number Bullet's tree-against-leaf search finds.
template <class Skip>
int countLeaves(const btDbvtNode* root, const btDbvtVolume& box, int bound, Skip skip, std::vector<const btDbvtNode*>& stack) {
  if (!root || bound <= 0) return 0;
  int n = 0;
  forOverlappingLeaves(root, box, stack, [&](const btDbvtNode* node) { return skip(node) || ++n != bound; });
  return n;
}

btScalar halfPerimeter(const btDbvtVolume& b) {
  const btVector3 d = b.Maxs() - b.Mins();
  return d.x() + d.y() + d.z();
}

// Whether the base's search of a tree reaches leaf a before leaf b, both in that tree: it takes
// a node's second child, and all below it, before its first.
bool reachedBefore(const btDbvtNode* a, const btDbvtNode* b) {
  auto depth = [](const btDbvtNode* n) {
    int d = 0;
    for (; n->parent; n = n->parent) ++d;
    return d;
  };
  int da = depth(a), db = depth(b);
  for (; da > db; --da) a = a->parent;
  for (; db > da; --db) b = b->parent;
  while (a->parent != b->parent) {
    a = a->parent;
    b = b->parent;
  }
  return a == a->parent->childs[1];
}

}  // namespace

// ---- BoxTree: the insertion picks the sibling that grows the boxes' surface least, and
// rotations keep the heights of every node's children within one of each other.

int BoxTree::allocate() {
  if (free_ >= 0) {
    const int n = free_;
    free_ = nodes_[n].parent;
    nodes_[n] = Node{};
    return n;
  }
  nodes_.emplace_back();
  return static_cast<int>(nodes_.size()) - 1;
}

void BoxTree::release(int node) {
  nodes_[node].parent = free_;
  nodes_[node].height = -1;
  free_ = node;
}

int BoxTree::insert(const btDbvtVolume& box, btDbvtProxy* proxy) {
  const int leaf = allocate();
  nodes_[leaf].box = box;
  nodes_[leaf].proxy = proxy;
  insertLeaf(leaf);
  return leaf;
}

void BoxTree::remove(int leaf) {
  removeLeaf(leaf);
  release(leaf);
}

void BoxTree::update(int leaf, const btDbvtVolume& box) {
  // When one of the three nodes above holds the new box the leaf stays where it is, and the boxes
  // above take their children's again, up to the first that stays as it was: every box is its
  // children's, so a query looks at no more nodes than the tree's shape asks for (in a crowd,
  // boxes left larger than their children made each query look at many more).
  int holder = nodes_[leaf].parent;
  for (int up = 0; holder >= 0 && up < 3 && !nodes_[holder].box.Contain(box); ++up) holder = nodes_[holder].parent;
  if (holder >= 0 && nodes_[holder].box.Contain(box)) {
    nodes_[leaf].box = box;
    for (int n = nodes_[leaf].parent; n >= 0; n = nodes_[n].parent) {
      btDbvtVolume merged;
      Merge(nodes_[nodes_[n].child[0]].box, nodes_[nodes_[n].child[1]].box, merged);
      if (!NotEqual(merged, nodes_[n].box)) break;
      nodes_[n].box = merged;
    }
    return;
  }
  removeLeaf(leaf);
  nodes_[leaf].box = box;
  insertLeaf(leaf);
}

void BoxTree::insertLeaf(int leaf) {
  if (root_ < 0) {
    root_ = leaf;
    nodes_[leaf].parent = -1;
    return;
  }
  const btDbvtVolume box = nodes_[leaf].box;
  int at = root_;
  while (!nodes_[at].leaf()) {
    const Node& n = nodes_[at];
    btDbvtVolume merged;
    Merge(n.box, box, merged);
    const btScalar combined = halfPerimeter(merged);
    const btScalar cost = 2 * combined;  // a new parent here, over the box and this node
    const btScalar inherited = 2 * (combined - halfPerimeter(n.box));
    btScalar down[2];
    for (int i = 0; i < 2; ++i) {
      const Node& c = nodes_[n.child[i]];
      btDbvtVolume m;
      Merge(box, c.box, m);
      down[i] = halfPerimeter(m) + inherited - (c.leaf() ? 0 : halfPerimeter(c.box));
    }
    if (cost < down[0] && cost < down[1]) break;
    at = down[0] < down[1] ? n.child[0] : n.child[1];
  }
  const int sibling = at;
  const int above = nodes_[sibling].parent;
  const int parent = allocate();
  Node& np = nodes_[parent];
  np.parent = above;
  Merge(box, nodes_[sibling].box, np.box);
  np.height = nodes_[sibling].height + 1;
  np.child[0] = sibling;
  np.child[1] = leaf;
  nodes_[sibling].parent = parent;
  nodes_[leaf].parent = parent;
  if (above >= 0) {
    Node& a = nodes_[above];
    a.child[a.child[0] == sibling ? 0 : 1] = parent;
  } else {
    root_ = parent;
  }
  refitFrom(parent);
}

void BoxTree::removeLeaf(int leaf) {
  if (leaf == root_) {
    root_ = -1;
    return;
  }
  const int parent = nodes_[leaf].parent;
  const int above = nodes_[parent].parent;
  const int sibling = nodes_[parent].child[nodes_[parent].child[0] == leaf ? 1 : 0];
  nodes_[sibling].parent = above;
  release(parent);
  if (above < 0) {
    root_ = sibling;
    return;
  }
  Node& a = nodes_[above];
  a.child[a.child[0] == parent ? 0 : 1] = sibling;
  refitFrom(above);
}

void BoxTree::refitFrom(int node) {
  while (node >= 0) {
    node = balance(node);
    Node& n = nodes_[node];
    const Node& c0 = nodes_[n.child[0]];
    const Node& c1 = nodes_[n.child[1]];
    n.height = 1 + std::max(c0.height, c1.height);
    Merge(c0.box, c1.box, n.box);
    node = n.parent;
  }
}

int BoxTree::balance(int a) {
  Node& A = nodes_[a];
  if (A.leaf() || A.height < 2) return a;
  const int lean = nodes_[A.child[1]].height - nodes_[A.child[0]].height;
  if (lean >= -1 && lean <= 1) return a;
  // The taller child x takes a's place; of x's children the taller stays with x, the other
  // goes down to a in x's place.
  const int s = lean > 1 ? 1 : 0;
  const int x = A.child[s];
  const int other = A.child[1 - s];
  Node& X = nodes_[x];
  const int up = nodes_[X.child[0]].height > nodes_[X.child[1]].height ? X.child[0] : X.child[1];
  const int down = up == X.child[0] ? X.child[1] : X.child[0];
  X.parent = A.parent;
  A.parent = x;
  if (X.parent >= 0) {
    Node& p = nodes_[X.parent];
    p.child[p.child[0] == a ? 0 : 1] = x;
  } else {
    root_ = x;
  }
  X.child[0] = a;
  X.child[1] = up;
  A.child[s] = down;
  nodes_[down].parent = a;
  Merge(nodes_[other].box, nodes_[down].box, A.box);
  A.height = 1 + std::max(nodes_[other].height, nodes_[down].height);
  Merge(A.box, nodes_[up].box, X.box);
  X.height = 1 + std::max(A.height, nodes_[up].height);
  return x;
}

void BoxTree::overlapping(const btDbvtVolume& box, const btDbvtProxy* skip, std::vector<btDbvtProxy*>& out) {
  // Gone down as forOverlappingLeaves goes (the order found does not matter here).
  if (root_ < 0 || !Intersect(nodes_[root_].box, box)) return;
  stack_.clear();
  int at = root_;
  for (;;) {
    const Node& n = nodes_[at];
    if (!n.leaf()) {
      const bool firstMeets = Intersect(nodes_[n.child[0]].box, box);
      if (Intersect(nodes_[n.child[1]].box, box)) {
        if (firstMeets) stack_.push_back(n.child[0]);
        at = n.child[1];
        continue;
      }
      if (firstMeets) {
        at = n.child[0];
        continue;
      }
    } else if (n.proxy != skip) {
      out.push_back(n.proxy);
    }
    if (stack_.empty()) return;
    at = stack_.back();
    stack_.pop_back();
  }
}

// ---- TreeBroadphase

btBroadphasePair* WatchedPairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  if (owner && !owner->searching_) owner->settleCounts();
  return btHashedOverlappingPairCache::addOverlappingPair(a, b);
}

TreeBroadphase::TreeBroadphase() : WatchedPairCacheHolder(), btDbvtBroadphase(&watchedCache) {
  watchedCache.owner = this;
  slots_.reserve(4096);
  setAside_.reserve(256);
  found_.reserve(64);
  moving_.reserve(256);
}

int& TreeBroadphase::slot(const btDbvtProxy* p) {
  const auto id = static_cast<std::size_t>(p->m_uniqueId);
  if (id >= slots_.size()) slots_.resize(std::max<std::size_t>(id + 1, 2 * slots_.size()), kUntracked);
  return slots_[id];
}

void TreeBroadphase::track(btDbvtProxy* p) {
  if (pairless(p)) {
    slot(p) = kSetAside - static_cast<int>(setAside_.size());
    setAside_.push_back(p);
  } else if (p->stage == STAGECOUNT) {
    slot(p) = kFixed;
  } else {
    slot(p) = pairable_.insert(p->leaf->volume, p);
  }
}

void TreeBroadphase::untrack(btDbvtProxy* p) {
  const int at = slotOf(p);
  if (at >= 0) {
    pairable_.remove(at);
  } else if (at <= kSetAside) {
    const auto i = static_cast<std::size_t>(kSetAside - at);
    btDbvtProxy* last = setAside_.back();
    setAside_[i] = last;
    slot(last) = at;
    setAside_.pop_back();
  } else if (at == kUntracked) {
    return;
  }
  slot(p) = kUntracked;
}

void TreeBroadphase::setAside(btDbvtProxy* p) {
  untrack(p);
  slot(p) = kSetAside - static_cast<int>(setAside_.size());
  setAside_.push_back(p);
}

void TreeBroadphase::bringBack(btDbvtProxy* p) {
  untrack(p);
  slot(p) = p->stage == STAGECOUNT ? kFixed : pairable_.insert(p->leaf->volume, p);
}

void TreeBroadphase::recheckSetAside() {
  // A proxy set aside was pairless when last asked, at this epoch or a later one: while the
  // epoch stays, it still is.
  const std::uint64_t epoch = pairlessEpoch();
  if (epoch && epoch == epoch_) return;
  epoch_ = epoch;
  for (std::size_t i = 0; i < setAside_.size();) {
    btDbvtProxy* p = setAside_[i];
    if (pairless(p)) {
      ++i;
    } else {
      bringBack(p);  // the last one takes its place
    }
  }
}

TreeBroadphase::~TreeBroadphase() { watchedCache.owner = nullptr; }

btBroadphaseProxy* TreeBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                               int group, int mask, btDispatcher* d) {
  searching_ = true;
  auto* p = static_cast<btDbvtProxy*>(btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, d));
  searching_ = false;
  track(p);
  if (!owed_.empty()) changes_.push_back({{}, p, p->m_uniqueId, Change::Created});
  return p;
}

void TreeBroadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* d) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  if (!owed_.empty()) changes_.push_back({p->leaf->volume, p, p->m_uniqueId, Change::Destroyed});
  untrack(p);
  if (p->stage == STAGECOUNT) ++fixedChanges_;
  if (static_cast<std::size_t>(p->m_uniqueId) < near_.size()) near_[p->m_uniqueId] = Near{};
  btDbvtBroadphase::destroyProxy(proxy, d);
}

void TreeBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* d) {
  auto* p = static_cast<btDbvtProxy*>(proxy);
  if (p->stage != STAGECOUNT && keepsLeaf(p, aabbMin, aabbMax)) return;
  if (p->stage == STAGECOUNT) ++fixedChanges_;  // the base takes it out of the fixed tree
  const bool logging = !owed_.empty();
  btDbvtVolume before;
  if (logging) before = p->leaf->volume;
  if (m_deferedcollide) {  // someone else's deferral: the base does it all in collide()
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, d);
    if (logging && NotEqual(before, p->leaf->volume)) changes_.push_back({before, p, p->m_uniqueId, Change::Moved});
    follow(p);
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
  follow(p);
  if (!wasFixed && m_updates_done == updatesDone) return;
  if (!pairless(proxy)) {
    if (slotOf(p) <= kSetAside) bringBack(p);
    searchPairs(p);
    return;
  }
  if (slotOf(p) >= 0 || slotOf(p) == kFixed) setAside(p);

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

bool TreeBroadphase::keepsLeaf(btDbvtProxy* p, const btVector3& aabbMin, const btVector3& aabbMax) {
  // A proxy in the dynamic tree whose leaf still holds the new box: the base then counts the
  // call, keeps the box, takes the proxy to the front of this stage's list and stops there; the
  // trees, the leaf and the pairs stay as they were and nothing is searched (the leaf's box
  // did not change, so there is nothing to log or follow either). Most moving proxies take such
  // a box most steps, and each takes the very same box again in the step's own pass over the
  // movers. The base asks whether the boxes meet before whether the leaf holds the new one; a
  // leaf that holds it has no NaN in the coordinates compared, and then the two answers agree
  // whichever way the library compares.
  const btDbvtVolume box = btDbvtVolume::FromMM(aabbMin, aabbMax);
  const btDbvtVolume& leaf = p->leaf->volume;
  if (!leaf.Contain(box) || !Intersect(leaf, box)) return false;
  ++m_updates_call;
  ++leavesKept_;
  btDbvtProxy*& from = m_stageRoots[p->stage];
  btDbvtProxy*& to = m_stageRoots[m_stageCurrent];
  if (p->links[0]) {
    p->links[0]->links[1] = p->links[1];
  } else {
    from = p->links[1];
  }
  if (p->links[1]) p->links[1]->links[0] = p->links[0];
  p->links[0] = nullptr;
  p->links[1] = to;
  if (to) to->links[0] = p;
  to = p;
  p->m_aabbMin = aabbMin;
  p->m_aabbMax = aabbMax;
  p->stage = m_stageCurrent;
  return true;
}

int TreeBroadphase::offerOverlaps(const btDbvtNode* root, btDbvtProxy* p) {
  const btDbvtNode* own = p->leaf;
  int offered = 0;
  forOverlappingLeaves(root, own->volume, stack_, [&](const btDbvtNode* node) {
    if (node == own) return true;
    m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(node->data), p);
    ++offered;
    return true;
  });
  return offered;
}

TreeBroadphase::Near& TreeBroadphase::nearOf(const btDbvtProxy* p) {
  const auto id = static_cast<std::size_t>(p->m_uniqueId);
  if (id >= near_.size()) near_.resize(std::max<std::size_t>(id + 1, 2 * near_.size()));
  return near_[id];
}

int TreeBroadphase::offerFixedOverlaps(btDbvtProxy* p) {
  // The walk offers each leaf whose box overlaps the proxy's leaf; every such leaf is in the near
  // list (its box overlaps the larger reach too). Offering a pair the filter turns down, or one
  // the cache holds already (finding a pair is a look-up, nothing more), leaves everything as it
  // was, so only the others need offering, in the order the walk of the tree as it is now
  // reaches them (the filter decides the same whenever asked); the count is all of them.
  const btDbvtNode* root = m_sets[FIXED_SET].m_root;
  if (!root) return 0;
  const btDbvtNode* own = p->leaf;
  Near& near = nearOf(p);
  if (near.version != fixedChanges_ || !near.reach.Contain(own->volume)) {
    // Half a metre around the leaf: a walking NPC's capsule stays inside for a few dozen steps.
    near.version = fixedChanges_;
    near.reach = own->volume;
    near.reach.Expand(btVector3(0.5f, 0.5f, 0.5f));
    near.leaves.clear();
    forOverlappingLeaves(root, near.reach, stack_, [&near](const btDbvtNode* leaf) {
      near.leaves.push_back(leaf);
      return true;
    });
    ++walks_.nearListsMade;
  } else {
    ++walks_.fixedFromNear;
  }
  int offered = 0;
  fresh_.clear();
  for (const btDbvtNode* leaf : near.leaves) {
    if (leaf == own || !Intersect(leaf->volume, own->volume)) continue;
    ++offered;
    auto* q = static_cast<btDbvtProxy*>(leaf->data);
    if (watchedCache.needsBroadphaseCollision(q, p) && !m_paircache->findPair(q, p)) fresh_.push_back(leaf);
  }
  if (fresh_.size() > 1) std::sort(fresh_.begin(), fresh_.end(), reachedBefore);
  for (const btDbvtNode* leaf : fresh_) m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(leaf->data), p);
  return offered;
}

void TreeBroadphase::searchPairs(btDbvtProxy* p) {
  // Bullet's search (collideTTpersistentStack of each tree's root against the leaf, the fixed
  // tree first) keeps a stack of node pairs; this one holds the leaf's box and keeps nodes. The
  // nodes come off the stack in the same order (second child first), the leaf itself is passed
  // over as Bullet passes over a pair of a node with itself, and every leaf whose box overlaps is
  // offered to the pair cache as Bullet's tree collider offers it (the tree's proxy first) and
  // counted: the same pairs, added in the same order, and the same count.
  // From here on the clean-up looks at every pair: the count needs to be right only should a
  // pair come from outside later, and then it is put right as for the pairless walks.
  if (m_newpairs >= m_paircache->getNumOverlappingPairs()) {
    searchPairable(p);
    return;
  }
  searching_ = true;
  m_newpairs += offerFixedOverlaps(p);
  if (const btDbvtNode* root = m_sets[DYNAMIC_SET].m_root) m_newpairs += offerOverlaps(root, p);
  searching_ = false;
}

void TreeBroadphase::searchPairable(btDbvtProxy* p) {
  // The fixed tree is searched as in searchPairs. In the dynamic tree, the leaves the base's
  // search reaches are those whose boxes overlap, pairless or not; the pairless ones are all
  // turned down, and a turned-down offer leaves nothing behind, so only the others are offered:
  // the ones in pairable_ whose boxes overlap (their boxes are their leaves'). The filter decides
  // the same whenever asked, so it can be asked first and the pairs it wants offered afterwards,
  // in the order the base's walk of the dynamic tree reaches them.
  recheckSetAside();
  const btDbvtNode* own = p->leaf;
  int counted = 0;
  searching_ = true;
  counted += offerFixedOverlaps(p);
  found_.clear();
  pairable_.overlapping(own->volume, p, found_);
  counted += static_cast<int>(found_.size());
  std::size_t wanted = 0;
  for (btDbvtProxy* q : found_)
    if (watchedCache.needsBroadphaseCollision(q, p)) found_[wanted++] = q;
  found_.resize(wanted);
  if (wanted > 1)
    std::sort(found_.begin(), found_.end(), [](const btDbvtProxy* a, const btDbvtProxy* b) { return reachedBefore(a->leaf, b->leaf); });
  for (btDbvtProxy* q : found_) m_paircache->addOverlappingPair(q, p);
  searching_ = false;
  m_newpairs += counted;
  ++walks_.amongPairable;
  owed_.push_back({own->volume, changes_.size(), p->m_uniqueId, counted});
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
  // The proxies that stood still since the step before last go over to the fixed tree.
  moving_.clear();
  if (m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]) ++fixedChanges_;
  for (btDbvtProxy* q = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; q; q = q->links[1])
    if (slotOf(q) >= 0) moving_.push_back(q);
  searching_ = true;
  btDbvtBroadphase::calculateOverlappingPairs(d);
  searching_ = false;
  for (btDbvtProxy* q : moving_) {
    if (q->stage != STAGECOUNT) continue;
    pairable_.remove(slotOf(q));
    slot(q) = kFixed;
  }
}

void TreeBroadphase::resetPool(btDispatcher* d) {
  btDbvtBroadphase::resetPool(d);
  ++fixedChanges_;
  if (m_sets[DYNAMIC_SET].m_leaves + m_sets[FIXED_SET].m_leaves == 0) forgetOwed();
}

}  // namespace hv::physics_detail
