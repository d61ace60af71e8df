/*
 * Picks the highest-priority volume that has a profile and a positive weight; on a tie the first
 * found stays.
 */
#include "platform/render/PostProcessVolume.h"

#include "platform/core/Engine.h"

namespace hv {

PostProcessVolume* PostProcessVolume::active(Engine& e) {
  PostProcessVolume* best = nullptr;
  for (PostProcessVolume* v : e.findObjectsOfType<PostProcessVolume>())
    if (v->profile && v->weight > 0 && (!best || v->priority > best->priority)) best = v;
  return best;
}

}  // namespace hv
