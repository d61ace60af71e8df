/*
 * Enabling or disabling an obstacle only queues it; the mesh changes at the navigation system's
 * next sync.
 */
#include "platform/nav/NavMeshObstacle.h"

#include "platform/core/Engine.h"
#include "platform/nav/NavigationSystem.h"

namespace hv {

NavigationSystem* NavMeshObstacle::system() const { return engine().system<NavigationSystem>(); }

void NavMeshObstacle::onEnable() {
  if (NavigationSystem* s = system()) s->attachObstacle(*this);
}

void NavMeshObstacle::onDisable() {
  // The system keeps a raw pointer until this call.
  if (NavigationSystem* s = system()) s->detachObstacle(*this);
}

}  // namespace hv
