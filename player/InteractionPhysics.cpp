#include "player/InteractionPhysics.h"

#include <algorithm>
#include <array>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

int WorldInteractionPhysics::overlapSphere(const hv::Vec3& c, float r, std::uint32_t mask, hv::Ref<hv::Component>* out, int capacity) {
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine_);
  if (!world || capacity <= 0) return 0;
  std::array<hv::Collider*, 64> found{};
  int n = world->overlapSphereNonAlloc(c, r, found.data(), static_cast<int>(found.size()), hv::LayerMask(mask));
  // More colliders than the buffer holds (a classroom's furniture, a row of lockers): the ones
  // kept are the nearest, in the order found, so the target in reach is never crowded out by
  // pieces further off.
  if (n > capacity) {
    std::array<float, 64> sqr{};
    for (int i = 0; i < n; ++i) sqr[static_cast<std::size_t>(i)] = (found[static_cast<std::size_t>(i)]->transform().position() - c).sqrLength();
    std::array<float, 64> sorted = sqr;
    std::nth_element(sorted.begin(), sorted.begin() + (capacity - 1), sorted.begin() + n);
    const float limit = sorted[static_cast<std::size_t>(capacity - 1)];
    const std::array<hv::Collider*, 64> all = found;
    int kept = 0;
    for (int i = 0; i < n && kept < capacity; ++i)
      if (sqr[static_cast<std::size_t>(i)] < limit) found[static_cast<std::size_t>(kept++)] = all[static_cast<std::size_t>(i)];
    for (int i = 0; i < n && kept < capacity; ++i)
      if (sqr[static_cast<std::size_t>(i)] == limit) found[static_cast<std::size_t>(kept++)] = all[static_cast<std::size_t>(i)];
    n = kept;
  }
  for (int i = 0; i < n; ++i) out[i] = hv::Ref<hv::Component>(found[static_cast<std::size_t>(i)]);
  return n;
}

bool WorldInteractionPhysics::structureHit(const hv::Vec3& origin, const hv::Vec3& direction, float length) {
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine_);
  return world && world->raycast(origin, direction, nullptr, length, hv::LayerMask::ofLayer(hv::Layers::kStructure),
                                 hv::QueryTriggerInteraction::Collide);
}

void WorldInteractionPhysics::addToolCollider(hv::GameObject& tool) {
  auto* box = tool.addComponent<hv::BoxCollider>();
  box->size = kToolColliderSize;
  box->material = kThrownItemPhysicMaterial;
}

void WorldInteractionPhysics::launchThrownTool(hv::GameObject& tool, const hv::Vec3& impulse) {
  auto* body = tool.getComponent<hv::Rigidbody>();
  if (!body) body = tool.addComponent<hv::Rigidbody>();
  body->collisionDetectionMode = hv::CollisionDetectionMode::Continuous;
  body->setVelocity({});
  body->setAngularVelocity({});
  body->addImpulse(impulse);
}
