/*
 * Picks a detail level from the object's apparent height and hides the renderers of the others.
 * apply asks currentLod, which compares relativeHeight with each level's threshold, then writes
 * the result into the renderers' culledByLod flags.
 */
#include "platform/render/LodGroup.h"

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace hv {

float LodGroup::relativeHeight(const Camera& cam, float bias) const {
  const Transform& t = transform();
  Vec3 s = t.lossyScale();
  float worldSize = size * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  float d = Vec3::distance(cam.transform().position(), t.transformPoint(localReferencePoint));
  if (cam.orthographic) return worldSize / (2 * cam.orthographicSize) * bias;
  float half = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
  // At almost no distance the division would blow up, so a huge height selects the finest level.
  if (d < 1e-4f) return 1e9f;
  // Size 2 seen from 10 units with a 90 degree view gives 2 / (2 * 10 * 1) = 0.1.
  return worldSize / (2 * d * half) * bias;
}

int LodGroup::currentLod(const Camera& cam, float bias) const {
  // A forced level past the end becomes lodCount(), which means culled.
  if (forcedLod >= 0) return std::min(forcedLod, lodCount());
  float h = relativeHeight(cam, bias);
  // The first threshold reached wins, so levels must run from highest to lowest: with 0.5 and 0.1,
  // a height of 0.3 picks level 1.
  for (int i = 0; i < lodCount(); ++i)
    if (h >= lods[static_cast<std::size_t>(i)].screenRelativeTransitionHeight) return i;
  return lodCount();
}

int LodGroup::apply(const Camera& cam, float bias) {
  int shown = currentLod(cam, bias);
  for (int i = 0; i < lodCount(); ++i)
    for (auto& r : lods[static_cast<std::size_t>(i)].renderers)
      if (MeshRenderer* m = r.live()) m->culledByLod = i != shown;
  // A renderer listed in the shown level stays visible even if an earlier level also lists it.
  if (shown < lodCount())
    for (auto& r : lods[static_cast<std::size_t>(shown)].renderers)
      if (MeshRenderer* m = r.live()) m->culledByLod = false;
  return shown;
}

}  // namespace hv
