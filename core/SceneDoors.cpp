/*
 * Finds the doors around a position and has each one drop the given object's capsule from its
 * collider list until no entry is left.
 */
#include "core/SceneDoors.h"

#include <algorithm>

#include "core/DoorScriptNew.h"
#include "npc/Interactable.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

void SceneDoors::removeFromDoorColliders(const hv::Vec3& pos, hv::GameObject* interactable) {
  hv::PhysicsWorld* world = hv::PhysicsWorld::of(engine_);
  if (!world || !interactable) return;
  const auto* capsule = interactable->getComponent<hv::CapsuleCollider>();
  if (!capsule) return;
  std::vector<DoorScriptNew*> seen;
  for (hv::Collider* c : world->overlapSphere(pos, Interactable::kDoorSearchRadius, hv::LayerMask::ofLayer(hv::Layers::kDoor),
                                              hv::QueryTriggerInteraction::Collide)) {
    auto* door = c ? c->gameObject().getComponent<DoorScriptNew>() : nullptr;
    // A door with several colliders inside the sphere is returned once for each of them; `seen`
    // lets it be handled once.
    if (!door || std::find(seen.begin(), seen.end(), door) != seen.end()) continue;
    seen.push_back(door);
    // Checked before each removal: a capsule listed twice can take another pass, and one not
    // listed takes none.
    auto listed = [&] {
      return std::any_of(door->collidersList.begin(), door->collidersList.end(),
                         [&](const hv::Ref<hv::Collider>& r) { return r.get() == capsule; });
    };
    while (listed()) door->RemoveColliderFromList(interactable);
  }
}
