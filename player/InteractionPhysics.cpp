/*
 * Answers the interaction's physics questions from the engine's world and gives tools their
 * collider and body. With no physics world, a search finds nothing and a wall check hits nothing.
 */
#include "player/InteractionPhysics.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

int WorldInteractionPhysics::overlapSphere(const hv::Vec3& c, float r, std::uint32_t mask, hv::Ref<hv::Component>* out, int capacity) {
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine_);
  if (!world || capacity <= 0) return 0;
  const std::vector<hv::Collider*> found = world->overlapSphere(c, r, hv::LayerMask(mask));
  int n = static_cast<int>(found.size());
  // More colliders than the caller's buffer holds (a classroom's furniture, a row of lockers):
  // the ones kept are the nearest, in the order found, so the target in reach is never crowded
  // out by pieces further off.
  if (n > capacity) {
    std::vector<float> sqr(found.size());
    // Distance is taken to the collider's transform position, not to its surface.
    for (std::size_t i = 0; i < found.size(); ++i) sqr[i] = (found[i]->transform().position() - c).sqrLength();
    // nth_element reorders its input, so it works on a copy; sqr has to stay parallel to found for
    // the two passes below.
    std::vector<float> sorted = sqr;
    std::nth_element(sorted.begin(), sorted.begin() + (capacity - 1), sorted.end());
    // The limit is the largest squared distance that still fits. With 9, 1, 4, 4 and room for 2 it
    // is 4: the first pass keeps the 1, the second fills the last place with the first 4 found.
    const float limit = sorted[static_cast<std::size_t>(capacity - 1)];
    int kept = 0;
    for (std::size_t i = 0; i < found.size() && kept < capacity; ++i)
      if (sqr[i] < limit) out[kept++] = hv::Ref<hv::Component>(found[i]);
    for (std::size_t i = 0; i < found.size() && kept < capacity; ++i)
      if (sqr[i] == limit) out[kept++] = hv::Ref<hv::Component>(found[i]);
    return kept;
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
  // A tool's model may already carry a body, so that one is reused. Both velocities are zeroed so
  // that the impulse alone decides the flight.
  auto* body = tool.getComponent<hv::Rigidbody>();
  if (!body) body = tool.addComponent<hv::Rigidbody>();
  body->collisionDetectionMode = hv::CollisionDetectionMode::Continuous;
  body->setVelocity({});
  body->setAngularVelocity({});
  body->addImpulse(impulse);
}
