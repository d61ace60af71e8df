/*
 * Reports the collider to the physics world as it is enabled and disabled, and answers questions
 * about its body, bounds and triangles. bounds() reads the Bullet object through entry_, while the
 * navigation methods work from the component and its transforms and need no entry.
 */
#include "platform/physics/Collider.h"

#include <atomic>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hv {

namespace {
// Atomic, so colliders constructed on different threads still get distinct serials; the first is
// 1.
std::uint64_t nextSerial() {
  static std::atomic<std::uint64_t> n{1};
  return n++;
}
}  // namespace

Collider::Collider() : serial_(nextSerial()) {}
Collider::~Collider() = default;

PhysicsWorld* Collider::world() const { return engine().system<PhysicsWorld>(); }

void Collider::onEnable() {
  if (PhysicsWorld* w = world()) w->colliderEnabled(*this);
}

void Collider::onDisable() {
  if (PhysicsWorld* w = world()) w->colliderDisabled(*this);
}

// The climb starts at this object, so the nearest active body wins; a disabled one is passed over
// in favour of one higher up.
Rigidbody* Collider::attachedRigidbody() const {
  // Asked for every trigger contact every frame: no list is made on the way up.
  for (Transform* t = &transform(); t; t = t->parent())
    for (const auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Bounds Collider::bounds() const {
  if (!entry_) return {};
  btVector3 lo, hi;
  entry_->object->getCollisionShape()->getAabb(entry_->object->getWorldTransform(), lo, hi);
  Vec3 a = physics_detail::hvv(lo), b = physics_detail::hvv(hi);
  return {(a + b) * 0.5f, (b - a) * 0.5f};
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(center); }

bool Collider::contributesToNavigation() const {
  return isActiveAndEnabled() && !isTrigger && attachedRigidbody() == nullptr;
}

void Collider::appendTriangles(TriangleSoup& out) const {
  TriangleSoup local;
  appendLocalTriangles(local);
  Mat4 m = transform().localToWorldMatrix();
  // Indices are rebased past what out already holds: with 10 vertices there, local index 2 becomes
  // 12.
  int base = static_cast<int>(out.vertices.size());
  for (const Vec3& v : local.vertices) out.vertices.push_back(m.transformPoint(v));
  for (int i : local.indices) out.indices.push_back(base + i);
}

}  // namespace hv
