/*
 * Trims expired points from the front of the deque, which is in order of birth, then adds the
 * object's position if it moved far enough.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/Engine.h"

namespace hv {

double TrailRenderer::now() const { return engine().time().time; }

void TrailRenderer::lateUpdate() {
  double t = now();
  while (!points_.empty() && t - points_.front().bornAt > static_cast<double>(time)) points_.pop_front();
  if (!emitting) return;
  Vec3 p = transform().position();
  if (points_.empty() || Vec3::distance(points_.back().position, p) >= minVertexDistance) points_.push_back({p, t});
}

}  // namespace hv
