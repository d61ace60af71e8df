#include "npc/LineOfSight.h"

#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

bool LineOfSight::Clear(hv::Engine& e, const hv::Vec3& from, const hv::Vec3& to) {
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(e);
  if (!world) return true;
  const hv::Vec3 start = from + hv::Vec3{0, kRaise, 0};
  const hv::Vec3 heading = to - from;
  // A target at the point itself has no way to head in and nothing between.
  if (heading.sqrLength() < 1e-8f) return true;
  const float distance = (to - start).length();
  return !world->raycast(start, heading.normalized(), nullptr, distance, hv::LayerMask::ofLayer(hv::Layers::kStructure),
                         hv::QueryTriggerInteraction::Collide);
}
