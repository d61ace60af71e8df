#include "platform/physics/PhysicsWorld.h"

#include <bit>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <typeinfo>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Broadphase.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/Ragdoll.h"
#include "platform/physics/Rigidbody.h"

namespace hv {

using namespace physics_detail;

HV_REGISTER_SYSTEM(PhysicsWorld, 100);

namespace {

// Contacts closer than this count as touching for triggers and collision callbacks.
constexpr float kTouchDistance = 1e-3f;

bool sameOrKin(const BodyEntry* a, const BodyEntry* b) { return a->go == b->go; }

// Whether two entries are worth a narrow-phase test at all; layers are checked separately,
// every step, since they change at run time.
// The kinds and trigger flags are looked at first: they sit in the entries' first line with the
// collider, and most pairs offered (the level against a walking NPC) end there, before the
// ragdoll and body further down are read. Every test only reads, so the order keeps the answer.
bool pairWanted(const BodyEntry* a, const BodyEntry* b) {
  if (!a || !b || !a->collider || !b->collider) return false;
  if (a->isStatic() && b->isStatic()) return false;
  bool trig = a->trigger || b->trigger;
  if (!trig && !a->isDynamic() && !b->isDynamic()) return false;
  if (sameOrKin(a, b)) return false;
  if (a->group && a->group == b->group) return false;
  if (a->owner && a->owner == b->owner) return false;
  return true;
}

bool layersMeet(const BodyEntry* a, const BodyEntry* b) { return Layers::collides(a->go->layer(), b->go->layer()); }

// Layers that do not meet never reach the narrow phase, so the broadphase keeps no pair for
// them either (an NPC's sight volume meets nothing and overlaps half the level); when a layer
// or the matrix changes, the entry's pairs are looked for again before the next step.
struct FilterCallback : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* a = entryOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    auto* b = entryOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    return pairWanted(a, b) && layersMeet(a, b);
  }
};

// A proxy whose entry can have no pair at all: no collider, or a layer the matrix lets meet
// nothing (the matrix is symmetric, so its row says it all). The filter would turn down every
// overlap the broadphase finds for it.
bool pairless(const btBroadphaseProxy* p) {
  const BodyEntry* e = entryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
  return e && (!e->collider || Layers::collisionMaskOf(e->go->layer()).value == 0);
}

// The world's broadphase (platform/physics/Broadphase.h), told which proxies can have no pair.
// pairless() reads the entry's collider, which stays with the entry, its object's layer and the
// matrix: while no layer and not the matrix changed, it gives the same answers.
struct Broadphase : TreeBroadphase {
  explicit Broadphase(const Engine& e) : engine(e) {}
  bool pairless(const btBroadphaseProxy* p) const override { return hv::pairless(p); }
  std::uint64_t pairlessEpoch() const override {
    return (engine.layerChangeCount() + 1) << 32 | Layers::matrixVersion();
  }
  const Engine& engine;
};

struct PairFinder : btBroadphaseAabbCallback {
  btBroadphaseProxy* self = nullptr;
  btOverlappingPairCache* cache = nullptr;
  bool process(const btBroadphaseProxy* other) override {
    if (other != self) cache->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(other));
    return true;
  }
};

// What a pair's contact search last started from, for a pair whose manifold only we read (a
// trigger: no contact response, so the solver never touches it).
struct PairMemo {
  // Everything of an object that a contact search reads.
  struct Side {
    btTransform pose;
    const btCollisionShape* shape = nullptr;
    int flags = 0;
    btScalar material[6] = {};
    void take(const btCollisionObject* o) {
      pose = o->getWorldTransform();
      shape = o->getCollisionShape();
      flags = o->getCollisionFlags();
      materialOf(o, material);
    }
    // The pose is compared first: it is what differs from step to step for a pair that moves
    // (an NPC walking through a door's volume), and every test only reads.
    bool same(const btCollisionObject* o) const {
      if (std::memcmp(&pose, &o->getWorldTransform(), sizeof(btTransform)) != 0) return false;
      if (shape != o->getCollisionShape() || flags != o->getCollisionFlags()) return false;
      btScalar m[6];
      materialOf(o, m);
      return std::memcmp(m, material, sizeof m) == 0;
    }
    static void materialOf(const btCollisionObject* o, btScalar* m) {
      m[0] = o->getFriction();
      m[1] = o->getRestitution();
      m[2] = o->getRollingFriction();
      m[3] = o->getSpinningFriction();
      m[4] = o->getContactStiffness();
      m[5] = o->getContactDamping();
    }
  };
  Side side[2];
  btScalar timeStep = 0;
  btPersistentManifold* manifold = nullptr;
  // The last search with these inputs left the manifold as it found it (but for each point's age).
  bool settled = false;
  // The points that search wrote afresh, one bit each (see ManifoldCopy::agedByOne): each skipped
  // search would have written the same point afresh again, so their ages stay as they are.
  unsigned fresh = 0;
  // Steps skipped since: each would have made every other point a step older. Only a contact
  // search reads the ages, so they are brought up to date just before the next one.
  int unaged = 0;

  void catchUpAges() {
    for (int i = 0; unaged && i < manifold->getNumContacts(); ++i)
      if (!(fresh >> i & 1u)) manifold->getContactPoint(i).m_lifeTime += unaged;
    unaged = 0;
  }

  bool sameInputs(const btCollisionObject* a, const btCollisionObject* b, const btDispatcherInfo& info) const {
    return manifold && timeStep == info.m_timeStep && side[0].same(a) && side[1].same(b);
  }
};

// A manifold's points as they were before a contact search, to see whether it changed them.
struct ManifoldCopy {
  int count = 0;
  btManifoldPoint points[MANIFOLD_CACHE_SIZE];
  void take(const btPersistentManifold& m) {
    count = m.getNumContacts();
    for (int i = 0; i < count; ++i) std::memcpy(static_cast<void*>(&points[i]), &m.getContactPoint(i), sizeof(btManifoldPoint));
  }
  // The search left the point as it was but for its age. Field by field, bit for bit: the
  // padding after m_index1 and m_lifeTime holds whatever the copy it came from held.
  static bool sameButAge(const btManifoldPoint& was, const btManifoldPoint& is) {
    auto bytes = [](const btManifoldPoint& p, std::size_t at) { return reinterpret_cast<const char*>(&p) + at; };
    auto same = [&](std::size_t from, std::size_t to) { return std::memcmp(bytes(was, from), bytes(is, from), to - from) == 0; };
    return same(0, offsetof(btManifoldPoint, m_index1) + sizeof(int)) &&
           same(offsetof(btManifoldPoint, m_userPersistentData), offsetof(btManifoldPoint, m_lifeTime)) &&
           same(offsetof(btManifoldPoint, m_lateralFrictionDir1), sizeof(btManifoldPoint));
  }
  // The search left every point as it was, each either a step older or written afresh (set in
  // `fresh`): a full manifold of two boxes at rest has its last point pushed out by the same new
  // point every step. A point the search wrote anew has the age 1 after it (made at 0, a step
  // older at the end), one it kept its age from before plus one, which is at least 2: every age
  // a search leaves is at least 1. Ages never steer a search, so one with the same inputs and
  // these points takes the same path again, and no point changed places: a point moves only
  // when one before it is dropped, and then the count would be smaller (no point is added after
  // the drops). So the next search would again keep the same points and write the same ones anew.
  bool agedByOne(const btPersistentManifold& m, unsigned& fresh) const {
    if (m.getNumContacts() != count) return false;
    for (int i = 0; i < count; ++i) {
      const btManifoldPoint& was = points[i];
      const btManifoldPoint& is = m.getContactPoint(i);
      if (!sameButAge(was, is)) return false;
      if (is.m_lifeTime == was.m_lifeTime + 1) continue;
      if (is.m_lifeTime != 1 || was.m_lifeTime < 1) return false;
      fresh |= 1u << i;
    }
    return true;
  }
};

bool convexPrimitive(const btCollisionShape* s) {
  const int t = s->getShapeType();
  return t == BOX_SHAPE_PROXYTYPE || t == SPHERE_SHAPE_PROXYTYPE || t == CAPSULE_SHAPE_PROXYTYPE;
}

// The dispatcher's own two tests, made here from the objects' inline accessors so the near
// callback, which asks them of every pair every step, calls nothing to learn them. They read the
// same fields in the same way as the library's: a pair is searched when one side is awake and
// neither side excludes the other; a pair responds when both sides do and not both are static or
// kinematic.
bool bulletNeedsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (!a->isActive() && !b->isActive()) return false;
  return a->checkCollideWith(b) && b->checkCollideWith(a);
}
bool bulletNeedsResponse(const btCollisionObject* a, const btCollisionObject* b) {
  return a->hasContactResponse() && b->hasContactResponse() && (!a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject());
}

struct Dispatcher final : btCollisionDispatcher {
  explicit Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) { setNearCallback(nearCallback); }

  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (!bulletNeedsCollision(a, b)) return false;
    auto* ea = entryOf(a);
    auto* eb = entryOf(b);
    return pairWanted(ea, eb) && layersMeet(ea, eb);
  }
  bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override { return bulletNeedsResponse(a, b); }
  void freeCollisionAlgorithm(void* ptr) override {
    memos.erase(ptr);
    btCollisionDispatcher::freeCollisionAlgorithm(ptr);
  }

  // Bullet's own near callback, but a trigger pair that stands still skips its contact search.
  // A tool lying on the floor, an NPC sitting at a desk: both poses stay the same for thousands
  // of steps and every step searched them again (EPA for a capsule sunk into a desk's volume).
  // The search is a function of the two poses, shapes, materials and flags, the step and the
  // manifold it starts from; a point's age never feeds back into it. So once a search with
  // some inputs left the manifold as it found it (each point one step older), the next with
  // the same inputs would too, and ageing the points by hand gives the manifold bit for bit.
  // (Our contact gathering reads only the points' distances and impulses, never their ages.)
  // Only pairs whose manifold nothing else writes qualify: the solver handles responding pairs
  // only, and the boxes, spheres and capsules keep one manifold that lives with their algorithm.
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& base, const btDispatcherInfo& info) {
    auto& d = static_cast<Dispatcher&>(base);
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!d.needsCollision(a, b)) return;
    btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(), -1, -1);
    if (!pair.m_algorithm) pair.m_algorithm = d.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    if (info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE) {
      btManifoldResult result(&wa, &wb);
      btScalar toi = pair.m_algorithm->calculateTimeOfImpact(a, b, info, &result);
      if (info.m_timeOfImpact > toi) info.m_timeOfImpact = toi;
      return;
    }
    const bool memoable = convexPrimitive(a->getCollisionShape()) && convexPrimitive(b->getCollisionShape()) && !d.needsResponse(a, b);
    if (!memoable) {
      // Whatever happens to the manifold now (the solver, another kind of search) is not followed.
      if (auto it = d.memos.find(pair.m_algorithm); it != d.memos.end()) {
        if (it->second.manifold) it->second.catchUpAges();
        d.memos.erase(it);
      }
      btManifoldResult result(&wa, &wb);
      pair.m_algorithm->processCollision(&wa, &wb, info, &result);
      return;
    }
    PairMemo& memo = d.memos[pair.m_algorithm];
    const bool sameInputs = memo.sameInputs(a, b, info);
    if (sameInputs && memo.settled) {
      memo.unaged++;
      return;
    }
    if (memo.manifold) memo.catchUpAges();
    if (sameInputs) d.before.take(*memo.manifold);
    // The result only carries the search's points into the manifold: a skipped search needs none.
    btManifoldResult result(&wa, &wb);
    pair.m_algorithm->processCollision(&wa, &wb, info, &result);
    btPersistentManifold* m = result.getPersistentManifold();
    unsigned fresh = 0;
    memo.settled = sameInputs && m == memo.manifold && d.before.agedByOne(*m, fresh);
    memo.fresh = memo.settled ? fresh : 0;
    memo.manifold = m;
    memo.side[0].take(a);
    memo.side[1].take(b);
    memo.timeStep = info.m_timeStep;
  }

  std::unordered_map<const void*, PairMemo> memos;  // by algorithm
  ManifoldCopy before;
};

// Bullet's world, but the walks it makes over every collision object each step visit only the
// objects that can need them. Most objects are level pieces: plain static objects (no body, the
// static flag, put to sleep when built). Nothing ever wakes one (activate() leaves static objects
// alone, and we only set the state when building), so for each of them Bullet's walks are either
// skipped or write what the object already holds:
// - saving the kinematic state visits bodies only;
// - the bounds are brought up to date for active objects only (the forced update stays off);
// - the island walks give a static object the island -1, the companion -1 and then -2 and the
//   hit fraction 1 every step. Once one full walk has run, the object keeps exactly those
//   values: nothing else writes a static object's island, companion or hit fraction, and the
//   companion's -1 between the two walks is read by no one (the union search reads flags and the
//   islands of the other objects, the solver runs after the second walk).
// The other objects are kept in the world's order, each with its index there, so everything
// runs in the order Bullet's walks would take. Whenever an object comes or goes the list is made
// again and that step's island walks are Bullet's own, so a new static object gets its values.
class SteppedWorld;

struct IslandManager final : btSimulationIslandManager {
  explicit IslandManager(SteppedWorld& w) : world(w) {}
  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* colWorld) override;
  SteppedWorld& world;
};

class SteppedWorld final : public btDiscreteDynamicsWorld {
 public:
  SteppedWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c) {
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    m_islandManager = new (btAlignedAlloc(sizeof(IslandManager), 16)) IslandManager(*this);
  }

  // addRigidBody adds through addCollisionObject; removing a body goes through removeRigidBody.
  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    moversStale = true;
  }
  void removeCollisionObject(btCollisionObject* o) override {
    btDiscreteDynamicsWorld::removeCollisionObject(o);
    moversStale = true;
  }
  void removeRigidBody(btRigidBody* b) override {
    btDiscreteDynamicsWorld::removeRigidBody(b);
    moversStale = true;
  }

  void updateAabbs() override {
    if (m_forceUpdateAllAabbs) {
      btDiscreteDynamicsWorld::updateAabbs();
      return;
    }
    refreshMovers();
    for (const Mover& m : movers)
      if (m.object->isActive()) updateMoverAabb(m.object);
  }

  // updateSingleAabb, but the bounds of an object that is not a moving body are worked out again
  // only when its pose, shape or the contact threshold changed since: they are a function of
  // those alone (our shapes are never changed once made; a new one clears what was kept), and
  // the broadphase is handed them every time just the same. The sync uses it too, so an NPC
  // that walked has its bounds worked out once a step, not once in the sync and again here. A
  // body the simulation moves also takes its pose before the step into its bounds: that one goes
  // to Bullet as it is.
  void updateMoverAabb(btCollisionObject* o) {
    BodyEntry* e = entryOf(o);
    if (!e || (getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
               !o->isStaticOrKinematicObject())) {
      updateSingleAabb(o);
      return;
    }
    const btTransform& pose = o->getWorldTransform();
    const btCollisionShape* shape = o->getCollisionShape();
    if (!e->aabbKept || e->aabbShape != shape || std::memcmp(&e->aabbPose, &pose, sizeof(btTransform)) != 0 ||
        std::bit_cast<std::uint32_t>(e->aabbThreshold) != std::bit_cast<std::uint32_t>(gContactBreakingThreshold)) {
      shape->getAabb(pose, e->aabbMin, e->aabbMax);
      const btVector3 contactThreshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
      e->aabbMin -= contactThreshold;
      e->aabbMax += contactThreshold;
      e->aabbPose = pose;
      e->aabbShape = shape;
      e->aabbThreshold = gContactBreakingThreshold;
      e->aabbKept = true;
    }
    // Moving objects should be moderately sized; Bullet reports and parks one that is not.
    if (!o->isStaticObject() && !((e->aabbMax - e->aabbMin).length2() < btScalar(1e12))) {
      updateSingleAabb(o);
      return;
    }
    getBroadphase()->setAabb(o->getBroadphaseHandle(), e->aabbMin, e->aabbMax, m_dispatcher1);
  }

  struct Mover {
    btCollisionObject* object;
    int index;  // in the world's object array
  };
  // The objects that are not plain static ones, in the world's order.
  std::vector<Mover> movers;
  bool moversStale = true;
  // This step's island walks are Bullet's own (the list was just made).
  bool fullIslandWalk = true;

  void refreshMovers() {
    if (!moversStale) return;
    movers.clear();
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (!plainStatic(o)) movers.push_back({o, i});
    }
    moversStale = false;
    fullIslandWalk = true;
    stills.clear();
  }

 protected:
  void saveKinematicState(btScalar timeStep) override {
    refreshMovers();
    if (stills.size() != movers.size()) stills.assign(movers.size(), physics_detail::StillBody{});
    for (std::size_t i = 0; i < movers.size(); ++i) {
      btRigidBody* body = btRigidBody::upcast(movers[i].object);
      if (body && body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) physics_detail::saveKinematicState(*body, stills[i], timeStep);
    }
  }

 private:
  std::vector<physics_detail::StillBody> stills;  // by place in movers

  static bool plainStatic(const btCollisionObject* o) {
    return !btRigidBody::upcast(o) && (o->getCollisionFlags() & (btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT)) ==
                                          btCollisionObject::CF_STATIC_OBJECT;
  }
};

// Bullet's two island walks over the movers only (see SteppedWorld); a static or kinematic
// object has no island, the others are numbered in the world's order.
void IslandManager::updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) {
  world.refreshMovers();
  if (world.fullIslandWalk) {
    btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
    return;
  }
  int index = 0;
  for (const SteppedWorld::Mover& m : world.movers) {
    btCollisionObject* o = m.object;
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
    o->setCompanionId(-1);
    o->setHitFraction(btScalar(1.));
  }
  initUnionFind(index);
  findUnions(dispatcher, colWorld);
}

void IslandManager::storeIslandActivationState(btCollisionWorld* colWorld) {
  if (world.fullIslandWalk) {
    btSimulationIslandManager::storeIslandActivationState(colWorld);
    world.fullIslandWalk = false;
    return;
  }
  btUnionFind& unions = getUnionFind();
  int index = 0;
  for (const SteppedWorld::Mover& m : world.movers) {
    btCollisionObject* o = m.object;
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(unions.find(index));
      unions.getElement(index).m_sz = m.index;
      o->setCompanionId(-1);
      index++;
    } else {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
}

bool passesQuery(const BodyEntry* e, LayerMask mask, bool hitTriggers) {
  if (!e || !e->collider) return false;
  if (e->trigger && !hitTriggers) return false;
  return mask.contains(e->go->layer());
}

Vec3 safeDir(const Vec3& d) { return d.normalized(); }

void sendToComponents(GameObject& go, const std::function<void(Component&)>& fn) {
  if (go.destroyPending() || !go.activeInHierarchy()) return;
  auto comps = go.components();
  for (auto& c : comps)
    if (!c->destroyPending() && c->isActiveAndEnabled()) fn(*c);
}

// A collider's callbacks go to its own object and, when it rides on a body further up, to the
// body's object as well.
void deliver(Collider& c, const std::function<void(Component&)>& fn) {
  GameObject& own = c.gameObject();
  Rigidbody* rb = c.attachedRigidbody();
  GameObject* body = rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr;
  sendToComponents(own, fn);
  if (body) sendToComponents(*body, fn);
}

bool hearsStay(const GameObject& go) {
  for (const auto& c : go.components())
    if (c->handlesTriggerStay()) return true;
  return false;
}

// deliver() for onTriggerStay, sent once a frame for every overlapping pair: only components whose
// class handles it are called (the base's does nothing). While no one on the collider's own
// object listens, nothing runs before the body's turn, so the body is looked for only when
// someone up the hierarchy listens; it is the same body as looking first would have found.
bool hearsStayAbove(const GameObject& go) {
  for (const Transform* t = go.transform().parent(); t; t = t->parent())
    if (hearsStay(t->gameObject())) return true;
  return false;
}

// Whether deliverStay(c, ...) would call anyone.
bool staysHeard(const Collider& c) { return hearsStay(c.gameObject()) || hearsStayAbove(c.gameObject()); }

const GameObject& rootOf(const GameObject& g) {
  const Transform* t = &g.transform();
  while (const Transform* up = t->parent()) t = up;
  return t->gameObject();
}

void deliverStay(Collider& c, Collider& other) {
  GameObject& own = c.gameObject();
  const bool ownHears = hearsStay(own);
  if (!ownHears && !hearsStayAbove(own)) return;
  Rigidbody* rb = c.attachedRigidbody();
  GameObject* body = rb && &rb->gameObject() != &own ? &rb->gameObject() : nullptr;
  auto send = [&](GameObject& go) {
    if (go.destroyPending() || !go.activeInHierarchy()) return;
    std::vector<std::shared_ptr<Component>> comps;
    for (const auto& comp : go.components())
      if (comp->handlesTriggerStay()) comps.push_back(comp);
    for (auto& comp : comps)
      if (!comp->destroyPending() && comp->isActiveAndEnabled()) comp->onTriggerStay(other);
  };
  if (ownHears) send(own);
  if (body) send(*body);
}

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(PhysicsWorld& owner) : self(owner), broadphase(owner.engine()) {
    dispatcher = std::make_unique<Dispatcher>(&config);
    world = std::make_unique<SteppedWorld>(dispatcher.get(), &broadphase, &solver, &config);
    world->getPairCache()->setOverlapFilterCallback(&filter);
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_numIterations = 10;
  }
  ~Impl() {
    for (auto& j : joints) destroyConstraint(j);
    for (auto& e : entries) detach(*e);
    entries.clear();
  }

  struct JointEntry {
    CharacterJoint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    BodyEntry* a = nullptr;
    BodyEntry* b = nullptr;
  };
  struct PairState {
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::uint64_t seenIn = 0;  // the last contact gathering that found the pair touching
    // Whether anyone hears the pair's stays, as last worked out (stayTreeA 0: not yet), and the
    // roots of both sides' hierarchies with their tree stamps then.
    bool staysHeard = false;
    const GameObject* stayRootA = nullptr;
    const GameObject* stayRootB = nullptr;
    std::uint64_t stayTreeA = 0;
    std::uint64_t stayTreeB = 0;
  };
  using PairKey = std::pair<std::uint64_t, std::uint64_t>;
  static PairKey keyOf(Collider* a, Collider* b) {
    return a->serial() < b->serial() ? PairKey{a->serial(), b->serial()} : PairKey{b->serial(), a->serial()};
  }

  PhysicsWorld& self;
  btDefaultCollisionConfiguration config;
  std::unique_ptr<Dispatcher> dispatcher;
  Broadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  FilterCallback filter;
  std::unique_ptr<SteppedWorld> world;

  std::vector<std::unique_ptr<BodyEntry>> entries;
  // Beside each entry, what the step's look at a plain box at rest reads, copied out of the
  // entry and the box when the box came to rest: most of the level is boxes at rest, and this
  // way the walk over them reads one short record after another instead of two lines of
  // every entry. `since` is the entry's restingAt while it is a plain box at rest, 0 otherwise
  // (the entry itself is looked at then). The box's fields are kept bit for bit.
  struct RestingBox {
    const GameObject* go = nullptr;
    const Collider* collider = nullptr;
    std::uint64_t since = 0;
    int layer = 0;
    unsigned matrixVersion = 0;
    // The box's center, material and size, bit for bit, in the pieces they are read in.
    std::uint64_t centerXY = 0;
    std::uint64_t material = 0;
    std::uint64_t sizeXY = 0;
    std::uint32_t centerZ = 0;
    std::uint32_t sizeZ = 0;
    bool trigger = false;
    bool plainBox = false;
  };
  std::vector<RestingBox> resting;  // in the entry list's order
  std::vector<BodyEntry*> dynamicsByDepth;
  bool dynamicsDirty = true;
  std::vector<BodyEntry*> moving;  // the Kind::Moving entries, in the entry list's order
  bool movingDirty = true;
  std::vector<Ref<Collider>> pendingColliders;
  std::vector<Ref<Rigidbody>> pendingBodies;
  std::vector<JointEntry> joints;
  std::map<PairKey, PairState> triggers;
  // Where the last contact gathering found each manifold's trigger pair in `triggers`, by the
  // manifold's place in the dispatcher's list, and the count of pairs erased from it then. While
  // none was erased since, the entry it points at is still there under the key it had, and the
  // same two colliders (a collider leaving ends its pairs, an erasure) give the same key again:
  // their serials never change. So a look-up would find that entry; a manifold that stays
  // touching from step to step is not looked up again.
  struct FoundTrigger {
    const btPersistentManifold* manifold = nullptr;
    const Collider* a = nullptr;
    const Collider* b = nullptr;
    std::map<PairKey, PairState>::iterator at;
    std::uint64_t erasures = 0;
  };
  std::vector<FoundTrigger> triggerFound;
  std::uint64_t triggerErasures = 0;
  std::map<PairKey, PairState> collisions;
  std::uint64_t contactPasses = 0;
  bool staysHeard(PairState& p);
  bool unloading = false;

  // ---- building ----------------------------------------------------------------------------

  static int depthOf(GameObject& g) {
    int d = 0;
    for (Transform* t = g.transform().parent(); t; t = t->parent()) d++;
    return d;
  }

  static Vec3 absScale(const Vec3& s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

  static bool qualifiesAsBodyShape(Collider* c) {
    return c && c->isActiveAndEnabled() && !c->destroyPending() && !c->isTrigger && !dynamic_cast<CharacterController*>(c) &&
           !dynamic_cast<MeshCollider*>(c);
  }

  static Collider* primaryColliderOf(Rigidbody& rb) {
    for (Collider* c : rb.gameObject().getComponents<Collider>())
      if (qualifiesAsBodyShape(c)) return c;
    return nullptr;
  }

  static Rigidbody* liveBodyOn(GameObject& g) {
    for (Rigidbody* rb : g.getComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
  }

  static Rigidbody* liveBodyAbove(GameObject& g) {
    for (Transform* t = &g.transform(); t; t = t->parent())
      if (Rigidbody* rb = liveBodyOn(t->gameObject())) return rb;
    return nullptr;
  }

  void worldPoseOf(BodyEntry& e, Vec3& pos, Quat& rot) const {
    Vec3 p;
    Quat q;
    e.pose(p, q);
    e.lastPos = p;
    e.lastRot = q;
    e.lastOffset = e.offset();
    if (e.cc) q = Quat::identity();  // a controller stands upright whatever its object's turn
    pos = p + q * e.offset();
    rot = q;
  }

  btCollisionShape* makeShapeFor(BodyEntry& e) {
    if (!e.collider) return new btSphereShape(0.05f);
    return e.collider->makeShape(e.scale);
  }

  void configureBody(BodyEntry& e) {
    btRigidBody* body = e.body();
    Rigidbody& rb = *e.rb;
    e.kinematicFlag = rb.isKinematic;
    e.mass = rb.mass;
    e.settingsApplied = false;  // a new mass or shape: the settings are handed over again
    btVector3 inertia(0, 0, 0);
    float mass = std::max(rb.mass, 1e-4f);
    if (rb.isKinematic) {
      body->setMassProps(0, inertia);
      body->setCollisionFlags((body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                              ~btCollisionObject::CF_STATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
      e.kind = Kind::Kinematic;
    } else {
      e.shape->calculateLocalInertia(mass, inertia);
      body->setMassProps(mass, inertia);
      body->setCollisionFlags(body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT));
      body->forceActivationState(ACTIVE_TAG);
      e.kind = Kind::Dynamic;
    }
    body->updateInertiaTensor();
  }

  void applyBodySettings(BodyEntry& e) {
    btRigidBody* body = e.body();
    Rigidbody& rb = *e.rb;
    // The damping, the axis factors and the sweep settings are each a function of the body's
    // fields (and, for the sweep, of its shape): while those read the same, bit for bit, since
    // they were last handed over, handing them over again would write what Bullet holds. Only
    // configureBody (new mass or shape) and these lines write them.
    const std::uint32_t dragBits = std::bit_cast<std::uint32_t>(rb.drag);
    const std::uint32_t angularDragBits = std::bit_cast<std::uint32_t>(rb.angularDrag);
    const bool settled = e.settingsApplied && dragBits == e.dragBits && angularDragBits == e.angularDragBits &&
                         rb.constraints == e.constraintsApplied && rb.collisionDetectionMode == e.detectionApplied;
    std::uint32_t c = rb.constraints;
    if (!settled) {
      // Drag takes drag x dt of the speed each step; Bullet's damping is the share lost per second.
      body->setDamping(1.0f - std::exp(-std::max(rb.drag, 0.0f)), 1.0f - std::exp(-std::max(rb.angularDrag, 0.0f)));
      body->setLinearFactor(btVector3((c & FreezePositionX) ? 0 : 1, (c & FreezePositionY) ? 0 : 1, (c & FreezePositionZ) ? 0 : 1));
      body->setAngularFactor(btVector3((c & FreezeRotationX) ? 0 : 1, (c & FreezeRotationY) ? 0 : 1, (c & FreezeRotationZ) ? 0 : 1));
    }
    if (e.kind == Kind::Dynamic) {
      body->setGravity(rb.useGravity ? bt(self.gravity) : btVector3(0, 0, 0));
      // Frozen axes hold even against velocities set directly.
      body->setLinearVelocity(body->getLinearVelocity() * body->getLinearFactor());
      body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
    }
    if (settled) return;
    e.settingsApplied = true;
    e.dragBits = dragBits;
    e.angularDragBits = angularDragBits;
    e.constraintsApplied = c;
    e.detectionApplied = rb.collisionDetectionMode;
    if (rb.collisionDetectionMode == CollisionDetectionMode::Continuous) {
      btVector3 c0;
      btScalar r;
      e.shape->getBoundingSphere(c0, r);
      body->setCcdMotionThreshold(r * 0.5f);
      body->setCcdSweptSphereRadius(r * 0.5f);
    } else {
      body->setCcdMotionThreshold(0);
    }
  }

  void applyMaterial(BodyEntry& e) {
    if (!e.collider) return;
    const auto friction = std::bit_cast<std::uint32_t>(e.collider->material.friction);
    const auto bounciness = std::bit_cast<std::uint32_t>(e.collider->material.bounciness);
    if (e.materialApplied && friction == e.frictionBits && bounciness == e.bouncinessBits) return;
    e.object->setFriction(e.collider->material.friction);
    e.object->setRestitution(e.collider->material.bounciness);
    e.frictionBits = friction;
    e.bouncinessBits = bounciness;
    e.materialApplied = true;
  }

  void applyTriggerFlag(BodyEntry& e) {
    e.trigger = e.collider && e.collider->isTrigger;
    int f = e.object->getCollisionFlags();
    f = e.trigger ? (f | btCollisionObject::CF_NO_CONTACT_RESPONSE) : (f & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
    e.object->setCollisionFlags(f);
  }

  BodyEntry* build(Collider* c, Rigidbody* rb, CharacterController* cc, Kind kind) {
    auto e = std::make_unique<BodyEntry>();
    e->collider = c;
    e->rb = rb;
    e->cc = cc;
    e->go = c ? &c->gameObject() : &rb->gameObject();
    e->kind = kind;
    e->scale = absScale(e->lossyScale());
    if (c) e->key = c->shapeKey();
    e->plainBox = c && typeid(*c) == typeid(BoxCollider);
    e->plainCapsule = c && typeid(*c) == typeid(CapsuleCollider);
    e->shape.reset(makeShapeFor(*e));
    e->depth = depthOf(*e->go);
    e->layer = e->go->layer();
    e->matrixVersion = Layers::matrixVersion();
    if (rb) e->group = e->go->getComponentInParent<Ragdoll>();
    e->owner = rb ? static_cast<const void*>(rb) : (kind == Kind::Moving ? static_cast<const void*>(liveBodyAbove(*e->go)) : nullptr);
    Vec3 pos;
    Quat rot;
    worldPoseOf(*e, pos, rot);
    if (rb) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, e->shape.get());
      auto body = std::make_unique<btRigidBody>(info);
      body->setWorldTransform(bt(pos, rot));
      body->setInterpolationWorldTransform(body->getWorldTransform());
      e->object = std::move(body);
    } else {
      e->object = std::make_unique<btCollisionObject>();
      e->object->setCollisionShape(e->shape.get());
      e->object->setWorldTransform(bt(pos, rot));
      e->object->setInterpolationWorldTransform(e->object->getWorldTransform());
      int flags = kind == Kind::Static ? btCollisionObject::CF_STATIC_OBJECT : btCollisionObject::CF_KINEMATIC_OBJECT;
      e->object->setCollisionFlags(flags);
      e->object->setActivationState(kind == Kind::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    }
    e->object->setUserPointer(e.get());
    applyTriggerFlag(*e);
    applyMaterial(*e);
    int mask = c ? -1 : 0;
    if (rb) {
      configureBody(*e);
      world->addRigidBody(e->body(), 1, mask);
      applyBodySettings(*e);
      btRigidBody* body = e->body();
      if (e->kind == Kind::Dynamic) {
        body->setLinearVelocity(bt(rb->pendingVelocity_));
        body->setAngularVelocity(bt(rb->pendingAngularVelocity_));
        body->applyCentralForce(bt(rb->pendingForce_));
        body->applyTorque(bt(rb->pendingTorque_));
      }
      rb->pendingVelocity_ = rb->pendingAngularVelocity_ = rb->pendingForce_ = rb->pendingTorque_ = Vec3{};
      rb->entry_ = e.get();
      dynamicsDirty = true;
    } else {
      world->addCollisionObject(e->object.get(), 1, mask);
    }
    world->updateSingleAabb(e->object.get());
    if (c) c->entry_ = e.get();
    e->index = entries.size();
    BodyEntry* raw = e.get();
    RestingBox r;
    r.go = raw->go;
    r.collider = raw->collider;
    r.plainBox = raw->plainBox;
    resting.push_back(r);
    entries.push_back(std::move(e));
    movingDirty = true;
    return raw;
  }

  void detach(BodyEntry& e) {
    if (e.rb) {
      for (auto& j : joints)
        if (j.a == &e || j.b == &e) destroyConstraint(j);
      world->removeRigidBody(e.body());
      if (e.rb->entry_ == &e) e.rb->entry_ = nullptr;
      dynamicsDirty = true;
    } else {
      world->removeCollisionObject(e.object.get());
    }
    if (e.collider && e.collider->entry_ == &e) e.collider->entry_ = nullptr;
  }

  // Takes the entry out of the world; its trigger pairs stay, as the same collider is built
  // again at once.
  void unbuild(BodyEntry* e) {
    if (!e) return;
    detach(*e);
    std::size_t i = e->index;
    if (i + 1 != entries.size()) {
      std::swap(entries[i], entries.back());
      std::swap(resting[i], resting.back());
      entries[i]->index = i;
    }
    entries.pop_back();
    resting.pop_back();
    movingDirty = true;
  }

  void destroyConstraint(JointEntry& j) {
    if (!j.constraint) return;
    world->removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
  }

  void buildCollider(Collider* c) {
    if (c->entry_) return;
    if (auto* cc = dynamic_cast<CharacterController*>(c)) {
      build(c, nullptr, cc, Kind::Controller);
      return;
    }
    Rigidbody* rb = liveBodyOn(c->gameObject());
    if (rb && primaryColliderOf(*rb) == c) {
      if (rb->entry_) unbuild(rb->entry_);
      build(c, rb, nullptr, Kind::Dynamic);
      return;
    }
    if (dynamic_cast<MeshCollider*>(c) && rb) Log::warning("mesh collider on \"{}\" stays static: bodies take boxes, spheres or capsules", c->gameObject().name());
    build(c, nullptr, nullptr, liveBodyAbove(c->gameObject()) ? Kind::Moving : Kind::Static);
  }

  void buildBody(Rigidbody* rb) {
    if (rb->entry_) return;
    Collider* c = primaryColliderOf(*rb);
    if (c) {
      if (c->entry_) unbuild(c->entry_);
      build(c, rb, nullptr, Kind::Dynamic);
    } else {
      build(nullptr, rb, nullptr, Kind::Dynamic);
    }
  }

  void flushPending() {
    if (pendingBodies.empty() && pendingColliders.empty()) {
      buildJoints();
      return;
    }
    auto bodies = std::move(pendingBodies);
    pendingBodies.clear();
    auto colliders = std::move(pendingColliders);
    pendingColliders.clear();
    for (auto& r : bodies)
      if (Rigidbody* rb = r.live(); rb && rb->isActiveAndEnabled()) buildBody(rb);
    for (auto& r : colliders)
      if (Collider* c = r.live(); c && c->isActiveAndEnabled()) buildCollider(c);
    buildJoints();
  }

  // Every collider of the object is built afresh (a body came or went).
  void rebuildObject(GameObject& g) {
    for (Collider* c : g.getComponents<Collider>()) {
      if (c->entry_) unbuild(c->entry_);
      if (c->isActiveAndEnabled()) pendingColliders.push_back(Ref<Collider>(c));
    }
    // Colliders on children of the object follow a body above them, or stop following one.
    for (Collider* c : g.getComponentsInChildren<Collider>()) {
      if (&c->gameObject() == &g || !c->entry_) continue;
      unbuild(c->entry_);
      pendingColliders.push_back(Ref<Collider>(c));
    }
  }

  void buildJoints() {
    for (auto& j : joints) {
      if (j.constraint) continue;
      CharacterJoint* joint = j.joint;
      Rigidbody* own = liveBodyOn(joint->gameObject());
      Rigidbody* other = joint->connectedBody.live();
      if (!own || !other || !own->entry_ || !other->entry_ || !other->isActiveAndEnabled()) continue;
      BodyEntry* ea = own->entry_;
      BodyEntry* eb = other->entry_;
      Transform& t = joint->transform();
      Vec3 anchorWorld = t.transformPoint(joint->anchor);
      Vec3 axisWorld = t.transformDirection(joint->axis).normalized();
      if (axisWorld.sqrLength() < kEpsilon) axisWorld = Vec3::up();
      Quat frameWorld = Quat::fromToRotation(Vec3::right(), axisWorld);
      btTransform wa = ea->object->getWorldTransform();
      btTransform wb = eb->object->getWorldTransform();
      btTransform frame = bt(anchorWorld, frameWorld);
      btTransform fa = wa.inverse() * frame;
      btTransform fb = wb.inverse() * frame;
      auto c = std::make_unique<btConeTwistConstraint>(*ea->body(), *eb->body(), fa, fb);
      c->setLimit(joint->swingLimit1 * kDeg2Rad, joint->swingLimit2 * kDeg2Rad, joint->twistLimit * kDeg2Rad);
      world->addConstraint(c.get(), true);
      j.constraint = std::move(c);
      j.a = ea;
      j.b = eb;
    }
  }

  // ---- stepping ----------------------------------------------------------------------------

  // True when the shape was made again.
  bool syncShape(BodyEntry& e) {
    if (!e.collider) return false;
    Vec3 s = absScale(e.lossyScale());
    // sameShapeKey answers as the arrays' == would, and a plain box's or capsule's fields are
    // read without a key being made: the key is made only for a shape that is made again.
    if (sameShapeKey(e, *e.collider) && s == e.scale) return false;
    e.key = e.collider->shapeKey();
    e.scale = s;
    std::unique_ptr<btCollisionShape> old = std::move(e.shape);
    e.shape.reset(makeShapeFor(e));
    e.object->setCollisionShape(e.shape.get());
    e.aabbKept = false;  // the new shape may sit where the old one was
    if (e.rb) configureBody(e);
    // The broadphase keeps pairs that point at the old shape's algorithms: start them afresh.
    world->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(e.object->getBroadphaseHandle(), dispatcher.get());
    world->updateSingleAabb(e.object.get());
    return true;
  }

  // The pairs an entry's new layer (or the new matrix) wants that the broadphase left out.
  void refreshPairs(BodyEntry& e) {
    e.layer = e.go->layer();
    e.matrixVersion = Layers::matrixVersion();
    btBroadphaseProxy* h = e.object->getBroadphaseHandle();
    if (!h) return;
    PairFinder finder;
    finder.self = h;
    finder.cache = world->getPairCache();
    world->getBroadphase()->aabbTest(h->m_aabbMin, h->m_aabbMax, finder);
  }

  // `at` is the entry's place in the list (its index), handed in by the walk that knows it, so
  // that the entry's last line, where the index lies, is not read for it.
  void syncEntry(BodyEntry& e, std::size_t at) {
    e.restingAt = 0;
    resting[at].since = 0;
    if (e.layer != e.go->layer() || e.matrixVersion != Layers::matrixVersion()) refreshPairs(e);
    const bool reshaped = syncShape(e);
    if (e.collider && e.trigger != e.collider->isTrigger) {
      // A solid collider that turns into a trigger (or back) may change which collider shapes
      // the body; build the object again.
      if (e.rb || e.collider->attachedRigidbody()) {
        pendingColliders.push_back(Ref<Collider>(e.collider));
        if (e.rb) pendingBodies.push_back(Ref<Rigidbody>(e.rb));
        unbuild(&e);
        return;
      }
      applyTriggerFlag(e);
    }
    applyMaterial(e);
    if (e.rb) {
      if (e.rb->isKinematic != e.kinematicFlag || e.rb->mass != e.mass) {
        world->removeRigidBody(e.body());
        configureBody(e);
        world->addRigidBody(e.body(), 1, e.collider ? -1 : 0);
        dynamicsDirty = true;
      }
      applyBodySettings(e);
    }
    Transform& t = e.go->transform();
    Vec3 p;
    Quat q;
    e.pose(p, q);
    if (e.kind == Kind::Kinematic && e.hasMoveTarget) {
      t.setPositionAndRotation(e.movePos, e.moveRot);
      e.pose(p, q);
      e.hasMoveTarget = false;
    }
    Vec3 off = e.offset();
    bool moved = !(p == e.lastPos) || !(q == e.lastRot) || !(off == e.lastOffset);
    e.lastOffset = off;
    if (e.kind == Kind::Dynamic) {
      e.preStepVelocity = hvv(e.body()->getLinearVelocity());
      if (!moved) return;
      // Put here by hand: a teleport, keeping the velocity.
      e.lastPos = p;
      e.lastRot = q;
      btTransform w = bt(p + q * e.offset(), q);
      e.body()->setWorldTransform(w);
      e.body()->setInterpolationWorldTransform(w);
      e.body()->activate(true);
      world->updateSingleAabb(e.object.get());
      return;
    }
    if (e.kind == Kind::Kinematic) e.preStepVelocity = hvv(e.body()->getLinearVelocity());
    if (!moved) {
      if (!e.rb && !reshaped) {
        e.restingAt = t.clockReading();
        keepResting(e, at);
      }
      return;
    }
    e.lastPos = p;
    e.lastRot = q;
    if (e.cc) q = Quat::identity();
    e.object->setWorldTransform(bt(p + q * e.offset(), q));
    world->updateMoverAabb(e.object.get());
  }

  // The collider's key compared with the kept one, the way syncShape compares them (float ==,
  // so -0 matches +0 and NaN matches nothing). A plain box's key is its size and five zeros,
  // kept from the same function, so its zeros match and only the size is read, straight from
  // the box: no virtual call, no line of its virtual table, no key made. A plain capsule's key
  // is its radius, height and direction (as a float) and five zeros, read the same way (an
  // NPC's capsule is looked at every step it walks). Any other kind makes
  // its key; every element is compared and the answers and-ed together, which is what a walk
  // that stops at the first difference gives (a compare has no side effect), without a branch
  // per element.
  static bool sameShapeKey(const BodyEntry& e, const Collider& c) {
    if (e.plainBox) {
      const Vec3& s = static_cast<const BoxCollider&>(c).size;
      return (s.x == e.key[0]) & (s.y == e.key[1]) & (s.z == e.key[2]);
    }
    if (e.plainCapsule) {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      return (capsule.radius == e.key[0]) & (capsule.height == e.key[1]) &
             (static_cast<float>(capsule.direction) == e.key[2]);
    }
    const Collider::ShapeKey key = c.shapeKey();
    bool same = true;
    for (std::size_t i = 0; i < key.size(); ++i) same &= key[i] == e.key[i];
    return same;
  }

  // The bits of a box's fields, eight bytes at a time where two floats lie side by side in
  // one of them (a Vec3's x and y; the material's friction and bounciness).
  template <class T, class Field>
  static T bitsOf(const Field& f) {
    static_assert(sizeof(T) <= sizeof(Field));
    T v;
    std::memcpy(&v, &f, sizeof(T));
    return v;
  }

  // A plain box that came to rest (or was found still at rest) has its record filled from the
  // entry and the box as they are now: the entry's layer and matrix, which only syncEntry
  // changes after clearing the record, and the box's fields, which then agree with what the
  // entry kept of them (trigger flag, material bits, a key equal to the kept one, and the
  // offset last kept, worked out from this very center and the kept scale). `at` is the
  // entry's index, as for syncEntry.
  void keepResting(const BodyEntry& e, std::size_t at) {
    if (!e.plainBox) return;
    RestingBox& r = resting[at];
    const auto& b = static_cast<const BoxCollider&>(*e.collider);
    r.since = e.restingAt;
    r.layer = e.layer;
    r.matrixVersion = e.matrixVersion;
    r.centerXY = bitsOf<std::uint64_t>(b.center);
    r.centerZ = bitsOf<std::uint32_t>(b.center.z);
    r.material = bitsOf<std::uint64_t>(b.material);
    r.sizeXY = bitsOf<std::uint64_t>(b.size);
    r.sizeZ = bitsOf<std::uint32_t>(b.size.z);
    r.trigger = b.isTrigger;
  }

  // The latest change stamp above one parent, as worked out during a run of looks at entries
  // at rest. Nothing in such a run stamps a transform (only syncEntry may, and it ends the
  // run), so the answer holds for every box under that parent until the run ends; the boxes of
  // a room lie side by side in the list and ask for the same parent one after another.
  struct AboveSeen {
    const Transform* parent = nullptr;
    std::uint64_t change = 0;
  };

  // go.transform().changedSince(since), with the parent's part taken from (or kept in) `seen`:
  // the latest stamp on the way up is the larger of the transform's own and the parent's
  // lastChange (which the parent's kept answer, when the transform finds one, equals). Not
  // asking the parent for its kept answer leaves the clock unread, which changes no answer.
  static bool changedSince(const GameObject& go, std::uint64_t since, AboveSeen& seen) {
    std::uint64_t last = go.transform().ownChangeStamp();
    if (const Transform* p = go.parentTransform()) {
      if (p != seen.parent) {
        seen.parent = p;
        seen.change = p->lastChange();
      }
      if (seen.change > last) last = seen.change;
    }
    return last > since;
  }

  // stillAtRest's answer for a plain box with a record, when it is yes: same layer and matrix,
  // nothing up the hierarchy changed, and the box's fields bit for bit as recorded. Equal bits
  // are equal floats (the kept key and offset hold no NaN: an entry whose key or offset
  // compares unequal to itself never comes to rest), so stillAtRest would pass every test and
  // take an offset with the very bits the entry holds. Any difference at all, even one that
  // compares equal (-0 for +0), goes to stillAtRest, which answers it exactly.
  static bool boxStillAtRest(const RestingBox& r, unsigned matrixVersion, AboveSeen& seen) {
    const GameObject& go = *r.go;
    if (r.layer != go.layer() || r.matrixVersion != matrixVersion) return false;
    if (changedSince(go, r.since, seen)) return false;
    const auto& b = static_cast<const BoxCollider&>(*r.collider);
    const std::uint64_t diff = (bitsOf<std::uint64_t>(b.center) ^ r.centerXY) | (bitsOf<std::uint64_t>(b.material) ^ r.material) |
                               (bitsOf<std::uint64_t>(b.size) ^ r.sizeXY) | (bitsOf<std::uint32_t>(b.center.z) ^ r.centerZ) |
                               (bitsOf<std::uint32_t>(b.size.z) ^ r.sizeZ);
    return diff == 0 && b.isTrigger == r.trigger;
  }

  // Whether syncEntry would do nothing but take the offset again. An entry a step's sync found
  // at rest (no body: a body's settings and velocity are looked at every step) keeps its pose,
  // scale and shape for as long as nothing up its hierarchy changed: syncEntry would read the
  // same kept pose and scale, find the same shape and no move. What is left for it to look at
  // is read here the way it reads it: the layer, the matrix and the collider's own fields.
  static bool stillAtRest(BodyEntry& e) {
    if (!e.restingAt) return false;
    const GameObject& go = *e.go;
    if (e.layer != go.layer() || e.matrixVersion != Layers::matrixVersion()) return false;
    if (go.transform().changedSince(e.restingAt)) return false;
    const Collider& c = *e.collider;
    if (c.isTrigger != e.trigger) return false;
    if (std::bit_cast<std::uint32_t>(c.material.friction) != e.frictionBits ||
        std::bit_cast<std::uint32_t>(c.material.bounciness) != e.bouncinessBits)
      return false;
    if (!sameShapeKey(e, c)) return false;
    const Vec3 off = e.offset();
    if (!(off == e.lastOffset)) return false;
    e.lastOffset = off;
    return true;
  }

  void syncAll() {
    flushPending();
    // syncEntry may unbuild an entry (swapping another into its place), so walk by index.
    // The walk touches every collider's record, object and transform, and the collider:
    // the records lie in order, the rest is scattered over the heap, so the ones a few steps
    // ahead are asked for early and their loads overlap. A level box at rest needs its
    // record, its object's layer and transform stamp and its fields; any other entry needs its
    // first two lines as well. A parent is looked at once for a run of its boxes (AboveSeen),
    // so it is not asked for ahead.
    // The layer matrix is read once and again after each syncEntry: nothing else in the walk
    // can change it.
    // The last few entries go without asking ahead: nothing ahead to ask for, and a hint
    // changes nothing but the time.
    unsigned matrixVersion = Layers::matrixVersion();
    AboveSeen seen;
    for (std::size_t i = 0, n = entries.size(); i < n;) {
      if (i + 16 < n) {
        if (!resting[i + 16].since) {
          const char* ahead = reinterpret_cast<const char*>(entries[i + 16].get());
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 64);
        }
        const RestingBox& near = resting[i + 8];
        const char* t = reinterpret_cast<const char*>(&near.go->transform());
        __builtin_prefetch(t - 16);  // the layer and the parent
        __builtin_prefetch(t);
        if (near.plainBox) {
          // A box's fields run from its center to its size, past its virtual table.
          const auto* box = static_cast<const BoxCollider*>(near.collider);
          __builtin_prefetch(&box->center);
          __builtin_prefetch(&box->size.z);
        } else if (near.collider) {
          const char* c = reinterpret_cast<const char*>(near.collider);
          __builtin_prefetch(c);
          __builtin_prefetch(c + 64);
          __builtin_prefetch(c + 128);
        }
      }
      if (resting[i].since && boxStillAtRest(resting[i], matrixVersion, seen)) {
        ++i;
        continue;
      }
      BodyEntry* e = entries[i].get();
      if (stillAtRest(*e)) {
        keepResting(*e, i);
        ++i;
        continue;
      }
      syncEntry(*e, i);
      seen = AboveSeen{};
      matrixVersion = Layers::matrixVersion();
      n = entries.size();
      if (i < n && entries[i].get() == e) ++i;
    }
    flushPending();
  }

  void writeBack() {
    if (dynamicsDirty) {
      dynamicsByDepth.clear();
      for (auto& e : entries)
        if (e->rb) dynamicsByDepth.push_back(e.get());
      std::stable_sort(dynamicsByDepth.begin(), dynamicsByDepth.end(), [](auto* a, auto* b) { return a->depth < b->depth; });
      dynamicsDirty = false;
    }
    for (BodyEntry* e : dynamicsByDepth) {
      if (e->kind != Kind::Dynamic || !e->body()->isActive()) continue;
      const btTransform& w = e->body()->getWorldTransform();
      Quat q = hvq(w.getRotation()).normalized();
      Vec3 p = hvv(w.getOrigin()) - q * e->offset();
      Transform& t = e->go->transform();
      t.setPositionAndRotation(p, q);
      e->pose(e->lastPos, e->lastRot);
    }
    // Colliders riding on the bodies catch up with them, in the order of the entry list (the
    // bounds go to the broadphase in that order). An entry's kind stays what it was built as, so
    // the list of riders changes only when the entry list does.
    if (movingDirty) {
      moving.clear();
      for (auto& e : entries)
        if (e->kind == Kind::Moving) moving.push_back(e.get());
      movingDirty = false;
    }
    for (BodyEntry* e : moving) {
      Vec3 p;
      Quat q;
      e->pose(p, q);
      if (p == e->lastPos && q == e->lastRot) continue;
      e->lastPos = p;
      e->lastRot = q;
      e->object->setWorldTransform(bt(p + q * e->offset(), q));
      world->updateMoverAabb(e->object.get());
    }
  }

  struct Event {
    enum Type { TriggerEnter, TriggerExit, CollisionEnter } type;
    Ref<Collider> a, b;
    Collision ca, cb;  // for collisions: what a is told, what b is told
  };

  // Whether a trigger pair touches: the smallest distance is within touching distance exactly
  // when some point's is (a NaN is never the smallest nor within it), so the first such point
  // answers, and the impulses, a cache line further into each point, go unread: nothing pushes
  // on a trigger.
  static bool anyPointTouches(const btPersistentManifold& m, int count) {
    for (int c = 0; c < count; ++c)
      if (m.getContactPoint(c).getDistance() <= kTouchDistance) return true;
    return false;
  }

  void contacts(std::vector<Event>& events) {
    // A pair is seen in this gathering when it carries its number: no walk to clear the marks.
    const std::uint64_t pass = ++contactPasses;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
      int count = m->getNumContacts();
      if (count == 0) continue;
      BodyEntry* ea = entryOf(m->getBody0());
      BodyEntry* eb = entryOf(m->getBody1());
      if (!ea || !eb || !ea->collider || !eb->collider) continue;
      if (ea->trigger || eb->trigger) {
        if (!anyPointTouches(*m, count)) continue;
        if (static_cast<std::size_t>(i) < triggerFound.size()) {
          const FoundTrigger& f = triggerFound[i];
          if (f.manifold == m && f.a == ea->collider && f.b == eb->collider && f.erasures == triggerErasures) {
            f.at->second.seenIn = pass;
            continue;
          }
        }
        auto key = keyOf(ea->collider, eb->collider);
        auto it = triggers.find(key);
        if (it == triggers.end()) {
          it = triggers.emplace(key, PairState{ea->collider, eb->collider, pass}).first;
          events.push_back({Event::TriggerEnter, Ref<Collider>(ea->collider), Ref<Collider>(eb->collider), {}, {}});
        } else {
          it->second.seenIn = pass;
        }
        if (triggerFound.size() < static_cast<std::size_t>(n)) triggerFound.resize(n);
        triggerFound[i] = {m, ea->collider, eb->collider, it, triggerErasures};
        continue;
      }
      float minDist = 1e9f, impulse = 0;
      int deepest = 0;
      for (int c = 0; c < count; ++c) {
        const btManifoldPoint& pt = m->getContactPoint(c);
        if (pt.getDistance() < minDist) {
          minDist = pt.getDistance();
          deepest = c;
        }
        impulse += pt.getAppliedImpulse();
      }
      bool touching = minDist <= kTouchDistance;
      if (!touching && impulse <= 0) continue;
      auto key = keyOf(ea->collider, eb->collider);
      auto it = collisions.find(key);
      if (it != collisions.end()) {
        it->second.seenIn = pass;
        continue;
      }
      collisions.emplace(key, PairState{ea->collider, eb->collider, pass});
      const btManifoldPoint& pt = m->getContactPoint(deepest);
      Vec3 normal = hvv(pt.m_normalWorldOnB);  // from b toward a
      Vec3 rel = ea->preStepVelocity - eb->preStepVelocity;
      Event ev{Event::CollisionEnter, Ref<Collider>(ea->collider), Ref<Collider>(eb->collider), {}, {}};
      ev.ca = Collision{eb->collider, eb->rb, eb->go, impulse, hvv(pt.getPositionWorldOnB()), normal, rel};
      ev.cb = Collision{ea->collider, ea->rb, ea->go, impulse, hvv(pt.getPositionWorldOnA()), -normal, -rel};
      events.push_back(std::move(ev));
    }
    for (auto it = triggers.begin(); it != triggers.end();) {
      if (it->second.seenIn == pass) {
        ++it;
        continue;
      }
      events.push_back({Event::TriggerExit, Ref<Collider>(it->second.a), Ref<Collider>(it->second.b), {}, {}});
      it = triggers.erase(it);
      ++triggerErasures;
    }
    std::erase_if(collisions, [pass](auto& kv) { return kv.second.seenIn != pass; });
  }

  void dispatch(std::vector<Event>& events) {
    for (auto& ev : events) {
      Collider* a = ev.a.live();
      Collider* b = ev.b.live();
      if (!a || !b) continue;
      switch (ev.type) {
        case Event::TriggerEnter:
          // Skipped when a callback before it already ended the pair.
          if (!triggers.count(keyOf(a, b))) break;
          deliver(*a, [&](Component& c) { c.onTriggerEnter(*b); });
          if (!ev.b.live() || !triggers.count(keyOf(a, b))) break;
          deliver(*b, [&](Component& c) { c.onTriggerEnter(*a); });
          break;
        case Event::TriggerExit:
          if (triggers.count(keyOf(a, b))) break;  // entered again meanwhile
          deliver(*a, [&](Component& c) { c.onTriggerExit(*b); });
          if (ev.b.live()) deliver(*b, [&](Component& c) { c.onTriggerExit(*a); });
          break;
        case Event::CollisionEnter:
          deliver(*a, [&](Component& c) { c.onCollisionEnter(ev.ca); });
          if (ev.b.live()) deliver(*b, [&](Component& c) { c.onCollisionEnter(ev.cb); });
          break;
      }
    }
  }

  void step(float dt) {
    syncAll();
    world->stepSimulation(dt, 0, dt);
    writeBack();
    std::vector<Event> events;
    contacts(events);
    dispatch(events);
  }

  // A collider leaves: its pairs end now, and the sides that are still there hear of it.
  void endPairsOf(Collider& c) {
    std::vector<Event> events;
    for (auto it = triggers.begin(); it != triggers.end();) {
      if (it->second.a != &c && it->second.b != &c) {
        ++it;
        continue;
      }
      events.push_back({Event::TriggerExit, Ref<Collider>(it->second.a), Ref<Collider>(it->second.b), {}, {}});
      it = triggers.erase(it);
      ++triggerErasures;
    }
    std::erase_if(collisions, [&](auto& kv) { return kv.second.a == &c || kv.second.b == &c; });
    // While a scene unloads, its objects are all on their way out and hear nothing; an object
    // kept across the load still hears that the other side left.
    for (auto& ev : events) {
      Collider* other = ev.a.get() == &c ? ev.b.get() : ev.a.get();
      if (!other || other->destroyed()) continue;
      deliver(*other, [&](Component& comp) { comp.onTriggerExit(c); });
      deliver(c, [&](Component& comp) { comp.onTriggerExit(*other); });
    }
  }

  // ---- queries -----------------------------------------------------------------------------

  bool hitTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && self.queriesHitTriggers);
  }

  struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    LayerMask mask;
    bool triggers;
    ClosestRay(const btVector3& a, const btVector3& b, LayerMask m, bool t) : ClosestRayResultCallback(a, b), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return passesQuery(entryOf(static_cast<btCollisionObject*>(p->m_clientObject)), mask, triggers);
    }
  };
  struct AllRay : btCollisionWorld::AllHitsRayResultCallback {
    LayerMask mask;
    bool triggers;
    AllRay(const btVector3& a, const btVector3& b, LayerMask m, bool t) : AllHitsRayResultCallback(a, b), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return passesQuery(entryOf(static_cast<btCollisionObject*>(p->m_clientObject)), mask, triggers);
    }
  };
  struct ClosestSweep : btCollisionWorld::ClosestConvexResultCallback {
    LayerMask mask;
    bool triggers;
    ClosestSweep(const btVector3& a, const btVector3& b, LayerMask m, bool t) : ClosestConvexResultCallback(a, b), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return passesQuery(entryOf(static_cast<btCollisionObject*>(p->m_clientObject)), mask, triggers);
    }
  };
  struct Overlap : btCollisionWorld::ContactResultCallback {
    LayerMask mask;
    bool triggers;
    const btCollisionObject* probe;
    std::vector<Collider*> found;
    std::size_t limit;
    Overlap(LayerMask m, bool t, const btCollisionObject* pr, std::size_t lim) : mask(m), triggers(t), probe(pr), limit(lim) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      if (found.size() >= limit) return false;
      auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
      return o != probe && passesQuery(entryOf(o), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) override {
      if (cp.getDistance() > kTouchDistance) return 0;
      const btCollisionObject* other = w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject();
      BodyEntry* e = entryOf(other);
      if (!e || !e->collider) return 0;
      if (found.size() < limit && std::find(found.begin(), found.end(), e->collider) == found.end()) found.push_back(e->collider);
      return 0;
    }
  };

  std::vector<Collider*> overlap(btCollisionShape& shape, const Vec3& center, const Quat& rot, LayerMask mask,
                                 QueryTriggerInteraction q, std::size_t limit) {
    flushPending();
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(bt(center, rot));
    Overlap cb(mask, hitTriggers(q), &probe, limit);
    world->contactTest(&probe, cb);
    return std::move(cb.found);
  }
};

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& e) : System(e), impl_(std::make_unique<Impl>(*this)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::of(Engine& e) { return e.system<PhysicsWorld>(); }

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

void PhysicsWorld::fixedUpdate(float dt) { impl_->step(dt); }
void PhysicsWorld::simulate(float dt) { impl_->step(dt); }
void PhysicsWorld::syncTransforms() { impl_->syncAll(); }

void PhysicsWorld::preUpdate() {
  auto& I = *impl_;
  // A paused world (time scale 0) stands still, and nothing stays in anything.
  if (I.triggers.empty() || engine().time().deltaTime <= 0) return;
  // Most pairs have no one listening for their stays (a desk's volume and the NPC sitting in it):
  // those are passed over in place, since nothing can change the pairs before a stay is sent.
  // From the first pair someone hears on, the pairs left are copied first, as a callback may end
  // pairs or destroy colliders; the ones passed over would have been skipped just the same.
  auto first = I.triggers.begin();
  for (; first != I.triggers.end(); ++first) {
    Impl::PairState& p = first->second;
    if (p.a->destroyed() || p.b->destroyed()) continue;
    if (p.a->gameObject().destroyPending() || p.b->gameObject().destroyPending()) continue;
    if (I.staysHeard(p)) break;
  }
  if (first == I.triggers.end()) return;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> pairs;
  for (auto it = first; it != I.triggers.end(); ++it) pairs.emplace_back(Ref<Collider>(it->second.a), Ref<Collider>(it->second.b));
  for (auto& [ra, rb] : pairs) {
    Collider* a = ra.live();
    Collider* b = rb.live();
    if (!a || !b || !I.triggers.count(Impl::keyOf(a, b))) continue;
    // An object on its way out is no longer reported as staying.
    if (a->gameObject().destroyPending() || b->gameObject().destroyPending()) continue;
    deliverStay(*a, *b);
    if (rb.live() && ra.live()) deliverStay(*b, *a);
  }
}

// Whether anyone hears either side's stays. The answer reads only the components on the two
// colliders' objects and on those above them; every change to what an object holds or to who its
// parent is stamps it and everything above it, up to the root, from one rising clock. So while
// each side's hierarchy has the same root, with the same stamp, as when the answer was worked
// out, nothing it read has changed (a root that came since, even at the same address, carries a
// newer stamp).
bool PhysicsWorld::Impl::staysHeard(PairState& p) {
  const GameObject& rootA = rootOf(p.a->gameObject());
  const GameObject& rootB = rootOf(p.b->gameObject());
  if (p.stayTreeA && &rootA == p.stayRootA && &rootB == p.stayRootB && rootA.treeChangedAt() == p.stayTreeA &&
      rootB.treeChangedAt() == p.stayTreeB)
    return p.staysHeard;
  p.staysHeard = hv::staysHeard(*p.a) || hv::staysHeard(*p.b);
  p.stayRootA = &rootA;
  p.stayRootB = &rootB;
  p.stayTreeA = rootA.treeChangedAt();
  p.stayTreeB = rootB.treeChangedAt();
  return p.staysHeard;
}

void PhysicsWorld::sceneUnloading(Scene&) { impl_->unloading = true; }
void PhysicsWorld::sceneLoaded(Scene&) { impl_->unloading = false; }

std::size_t PhysicsWorld::colliderCount() const {
  std::size_t n = 0;
  for (auto& e : impl_->entries)
    if (e->collider) n++;
  return n;
}
std::size_t PhysicsWorld::triggerPairCount() const { return impl_->triggers.size(); }

void PhysicsWorld::colliderEnabled(Collider& c) {
  if (c.entry_) return;
  impl_->pendingColliders.push_back(Ref<Collider>(&c));
}

void PhysicsWorld::colliderDisabled(Collider& c) {
  auto& I = *impl_;
  std::erase_if(I.pendingColliders, [&](const Ref<Collider>& r) { return r.get() == &c; });
  if (BodyEntry* e = c.entry_) {
    Rigidbody* rb = e->rb;
    I.unbuild(e);
    // The body looks for another shape, or goes on without one.
    if (rb && rb->isActiveAndEnabled()) I.pendingBodies.push_back(Ref<Rigidbody>(rb));
  }
  I.endPairsOf(c);
}

void PhysicsWorld::rigidbodyEnabled(Rigidbody& rb) {
  auto& I = *impl_;
  I.rebuildObject(rb.gameObject());
  I.pendingBodies.push_back(Ref<Rigidbody>(&rb));
}

void PhysicsWorld::rigidbodyDisabled(Rigidbody& rb) {
  auto& I = *impl_;
  std::erase_if(I.pendingBodies, [&](const Ref<Rigidbody>& r) { return r.get() == &rb; });
  if (BodyEntry* e = rb.entry_) {
    if (e->collider) {
      rb.pendingVelocity_ = hvv(e->body()->getLinearVelocity());
      I.unbuild(e);
    } else {
      I.unbuild(e);
    }
  }
  if (!I.unloading && !rb.gameObject().destroyPending()) I.rebuildObject(rb.gameObject());
}

void PhysicsWorld::jointEnabled(CharacterJoint& j) {
  for (auto& e : impl_->joints)
    if (e.joint == &j) return;
  impl_->joints.push_back({&j, nullptr, nullptr, nullptr});
}

void PhysicsWorld::jointDisabled(CharacterJoint& j) {
  auto& I = *impl_;
  for (auto& e : I.joints)
    if (e.joint == &j) I.destroyConstraint(e);
  std::erase_if(I.joints, [&](auto& e) { return e.joint == &j; });
}

void PhysicsWorld::controllerMoved(CharacterController& cc) {
  BodyEntry* e = cc.entry_;
  if (!e) return;
  Transform& t = cc.transform();
  e->lastPos = t.position();
  e->lastRot = t.rotation();
  e->object->setWorldTransform(bt(e->lastPos + e->offset(), Quat::identity()));
  impl_->world->updateMoverAabb(e->object.get());
}

namespace {

// What a controller bumps into: solid colliders on layers its own layer meets, except its own
// object and what it carries (a held tool, a model's colliders).
bool blocksController(const BodyEntry* e, const BodyEntry* self) {
  if (!e || e == self || !e->collider || e->trigger || e->go == self->go) return false;
  if (!layersMeet(e, self)) return false;
  return !e->go->transform().isChildOf(self->go->transform());
}

// The controller's sweep sees solid colliders on layers its own layer meets, and only faces it
// moves into: a wall it merely touches does not stop it sliding along.
struct ControllerSweep : btCollisionWorld::ClosestConvexResultCallback {
  const BodyEntry* self;
  btVector3 dir;
  ControllerSweep(const btVector3& a, const btVector3& b, const BodyEntry* s) : ClosestConvexResultCallback(a, b), self(s), dir((b - a).normalized()) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return blocksController(entryOf(static_cast<btCollisionObject*>(p->m_clientObject)), self); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -1e-3f) return 1;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
};

struct ControllerContacts : btCollisionWorld::ContactResultCallback {
  const BodyEntry* self;
  float deepest = 0;
  btVector3 push{0, 0, 0};
  explicit ControllerContacts(const BodyEntry* s) : self(s) {}
  bool needsCollision(btBroadphaseProxy* p) const override { return blocksController(entryOf(static_cast<btCollisionObject*>(p->m_clientObject)), self); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper*, int, int) override {
    float d = cp.getDistance();
    if (d >= deepest) return 0;
    deepest = d;
    // The normal points from the second object toward the first.
    btVector3 n = w0->getCollisionObject() == self->object.get() ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    push = n * -d;
    return 0;
  }
};

}  // namespace

PhysicsWorld::SweepHit PhysicsWorld::sweepController(CharacterController& cc, const Vec3& from, const Vec3& motion) {
  auto& I = *impl_;
  I.flushPending();
  SweepHit out;
  BodyEntry* e = cc.entry_;
  if (!e || motion.sqrLength() < 1e-14f) return out;
  auto* convex = static_cast<btConvexShape*>(e->shape.get());
  Vec3 a = from + e->offset();
  Vec3 b = a + motion;
  ControllerSweep cb(bt(a), bt(b), e);
  I.world->convexSweepTest(convex, bt(a, Quat::identity()), bt(b, Quat::identity()), cb, 0);
  if (!cb.hasHit()) return out;
  out.hit = true;
  out.fraction = static_cast<float>(cb.m_closestHitFraction);
  out.normal = hvv(cb.m_hitNormalWorld).normalized();
  out.point = hvv(cb.m_hitPointWorld);
  BodyEntry* he = entryOf(cb.m_hitCollisionObject);
  out.collider = he ? he->collider : nullptr;
  return out;
}

Vec3 PhysicsWorld::depenetrateController(CharacterController& cc, const Vec3& at) {
  auto& I = *impl_;
  I.flushPending();
  BodyEntry* e = cc.entry_;
  if (!e) return {};
  Vec3 total;
  for (int iter = 0; iter < 4; ++iter) {
    e->object->setWorldTransform(bt(at + total + e->offset(), Quat::identity()));
    ControllerContacts cb(e);
    I.world->contactTest(e->object.get(), cb);
    if (cb.deepest > -1e-4f) break;
    total += hvv(cb.push) * 1.01f;
  }
  e->object->setWorldTransform(bt(at + total + e->offset(), Quat::identity()));
  return total;
}

// ---- queries ---------------------------------------------------------------------------------

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit, float maxDistance, LayerMask mask,
                           QueryTriggerInteraction q) {
  auto& I = *impl_;
  I.flushPending();
  Vec3 dir = safeDir(direction);
  if (dir.sqrLength() < 0.5f || maxDistance <= 0) return false;
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 a = bt(origin), b = bt(origin + dir * maxDistance);
  Impl::ClosestRay cb(a, b, mask, I.hitTriggers(q));
  I.world->rayTest(a, b, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    BodyEntry* e = entryOf(cb.m_collisionObject);
    hit->collider = e ? e->collider : nullptr;
    hit->point = hvv(cb.m_hitPointWorld);
    hit->normal = hvv(cb.m_hitNormalWorld).normalized();
    hit->distance = static_cast<float>(cb.m_closestHitFraction) * maxDistance;
  }
  return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                                                 QueryTriggerInteraction q) {
  auto& I = *impl_;
  I.flushPending();
  std::vector<RaycastHit> hits;
  Vec3 dir = safeDir(direction);
  if (dir.sqrLength() < 0.5f || maxDistance <= 0) return hits;
  maxDistance = std::min(maxDistance, 1e6f);
  btVector3 a = bt(origin), b = bt(origin + dir * maxDistance);
  Impl::AllRay cb(a, b, mask, I.hitTriggers(q));
  I.world->rayTest(a, b, cb);
  for (int i = 0; i < cb.m_collisionObjects.size(); ++i) {
    BodyEntry* e = entryOf(cb.m_collisionObjects[i]);
    if (!e || !e->collider) continue;
    hits.push_back({e->collider, hvv(cb.m_hitPointWorld[i]), hvv(cb.m_hitNormalWorld[i]).normalized(),
                    static_cast<float>(cb.m_hitFractions[i]) * maxDistance});
  }
  std::stable_sort(hits.begin(), hits.end(), [](auto& x, auto& y) { return x.distance < y.distance; });
  return hits;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit, float maxDistance,
                              LayerMask mask, QueryTriggerInteraction q) {
  auto& I = *impl_;
  I.flushPending();
  Vec3 dir = safeDir(direction);
  if (dir.sqrLength() < 0.5f || maxDistance <= 0 || radius <= 0) return false;
  maxDistance = std::min(maxDistance, 1e6f);
  btSphereShape sphere(radius);
  Vec3 end = origin + dir * maxDistance;
  Impl::ClosestSweep cb(bt(origin), bt(end), mask, I.hitTriggers(q));
  I.world->convexSweepTest(&sphere, bt(origin, Quat::identity()), bt(end, Quat::identity()), cb, 0);
  if (!cb.hasHit()) return false;
  if (hit) {
    BodyEntry* e = entryOf(cb.m_hitCollisionObject);
    hit->collider = e ? e->collider : nullptr;
    hit->point = hvv(cb.m_hitPointWorld);
    hit->normal = hvv(cb.m_hitNormalWorld).normalized();
    hit->distance = static_cast<float>(cb.m_closestHitFraction) * maxDistance;
  }
  return true;
}

int PhysicsWorld::overlapSphereNonAlloc(const Vec3& center, float radius, Collider** results, int capacity, LayerMask mask,
                                        QueryTriggerInteraction q) {
  if (!results || capacity <= 0 || radius < 0) return 0;
  btSphereShape sphere(std::max(radius, 1e-4f));
  auto found = impl_->overlap(sphere, center, Quat::identity(), mask, q, static_cast<std::size_t>(capacity));
  for (std::size_t i = 0; i < found.size(); ++i) results[i] = found[i];
  return static_cast<int>(found.size());
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction q) {
  if (radius < 0) return {};
  btSphereShape sphere(std::max(radius, 1e-4f));
  return impl_->overlap(sphere, center, Quat::identity(), mask, q, SIZE_MAX);
}

int PhysicsWorld::overlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, Collider** results, int capacity,
                                     const Quat& orientation, LayerMask mask, QueryTriggerInteraction q) {
  if (!results || capacity <= 0) return 0;
  btBoxShape box(bt(Vec3::max(halfExtents, Vec3{1e-4f, 1e-4f, 1e-4f})));
  box.setMargin(0);
  auto found = impl_->overlap(box, center, orientation, mask, q, static_cast<std::size_t>(capacity));
  for (std::size_t i = 0; i < found.size(); ++i) results[i] = found[i];
  return static_cast<int>(found.size());
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                                LayerMask mask, QueryTriggerInteraction q) {
  btBoxShape box(bt(Vec3::max(halfExtents, Vec3{1e-4f, 1e-4f, 1e-4f})));
  box.setMargin(0);
  return impl_->overlap(box, center, orientation, mask, q, SIZE_MAX);
}

bool PhysicsWorld::checkSphere(const Vec3& center, float radius, LayerMask mask, QueryTriggerInteraction q) {
  Collider* one = nullptr;
  return overlapSphereNonAlloc(center, radius, &one, 1, mask, q) > 0;
}

}  // namespace hv
