/*
 * Searches the running engine's lights for the strongest directional one; on equal intensity the
 * first found stays.
 */
#include "platform/render/Light.h"

#include "platform/core/Engine.h"

namespace hv {

Light* Light::mainDirectional() {
  Engine* e = Engine::currentOrNull();
  if (!e) return nullptr;
  Light* best = nullptr;
  for (Light* l : e->findObjectsOfType<Light>())
    if (l->type == LightType::Directional && (!best || l->intensity > best->intensity)) best = l;
  return best;
}

}  // namespace hv
