#include "platform/camera/NearCameraHider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"

namespace hv {

namespace {
float distanceToBox(const Bounds& b, const Vec3& p) {
  const Vec3 lo = b.min(), hi = b.max();
  const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
  const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
  const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A piece that casts a shadow keeps casting it while hidden; one that casts none is switched off.
void hide(MeshRenderer& r, ShadowCasting had) {
  if (had == ShadowCasting::Off)
    r.setEnabled(false);
  else
    r.shadowCasting = ShadowCasting::ShadowsOnly;
}
void show(MeshRenderer& r, ShadowCasting had) {
  if (had == ShadowCasting::Off)
    r.setEnabled(true);
  else
    r.shadowCasting = had;
}
}  // namespace

bool NearCameraHider::isHidden(const MeshRenderer& r) const {
  return std::any_of(hidden_.begin(), hidden_.end(), [&](const Hidden& h) { return h.renderer.live() == &r; });
}

const std::vector<MeshRenderer*>& NearCameraHider::pieces() {
  // The same list the walk would give, as long as no component, child or active switch in the
  // tree changed: every such change stamps the object and all above it.
  const std::uint64_t stamp = gameObject().treeChangedAt();
  if (!piecesKnown_ || stamp != piecesAt_) {
    pieces_ = gameObject().getComponentsInChildren<MeshRenderer>();
    piecesAt_ = stamp;
    piecesKnown_ = true;
  }
  return pieces_;
}

void NearCameraHider::apply(const Vec3& cameraPosition) {
  std::erase_if(hidden_, [](const Hidden& h) { return !h.renderer.alive(); });
  std::vector<MeshRenderer*> shown;
  float nearest = std::numeric_limits<float>::infinity();
  for (MeshRenderer* r : pieces()) {
    const bool hidden = isHidden(*r);
    // Pieces that only cast a shadow are not seen anyway.
    if (!hidden && (!r->enabled() || !r->mesh || r->shadowCasting == ShadowCasting::ShadowsOnly)) continue;
    nearest = std::min(nearest, distanceToBox(r->worldBounds(), cameraPosition));
    if (!hidden) shown.push_back(r);
  }
  // Once hidden, the pieces come back a little farther out than they went, so a camera
  // resting at the edge does not flicker them.
  const bool close = nearest < nearDistance + (hidden_.empty() ? 0.0f : kShowAgainMargin);
  if (!close) {
    showAll();
    return;
  }
  // All or nothing: a face left floating in front of a hidden head looks worse than no head.
  for (MeshRenderer* r : shown) {
    hidden_.push_back({refOf(r), r->shadowCasting});
    hide(*r, r->shadowCasting);
  }
}

void NearCameraHider::showAll() {
  for (Hidden& h : hidden_)
    if (MeshRenderer* r = h.renderer.live()) show(*r, h.shadows);
  hidden_.clear();
}

void NearCameraHider::lateUpdate() {
  if (GameObject* v = viewer.live())
    apply(v->transform().position());
  else
    showAll();
}

void NearCameraHider::onDisable() { showAll(); }

}  // namespace hv
