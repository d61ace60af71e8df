#include "platform/camera/NearCameraHider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/render/Mesh.h"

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
    gatherNodes();
  }
  return pieces_;
}

void NearCameraHider::gatherNodes() {
  // The parents under this object only change with its tree, so the nodes are kept with the list.
  nodes_.clear();
  pieceNodes_.clear();
  std::unordered_map<const Transform*, int> index;
  const Transform* own = &transform();
  auto nodeOf = [&](auto& self, const Transform* t) -> int {
    if (auto it = index.find(t); it != index.end()) return it->second;
    const Transform* up = t == own ? nullptr : t->parent();
    const int parent = up ? self(self, up) : -1;
    nodes_.push_back({t, parent});
    index.emplace(t, static_cast<int>(nodes_.size()) - 1);
    return static_cast<int>(nodes_.size()) - 1;
  };
  for (MeshRenderer* r : pieces_) pieceNodes_.push_back(nodeOf(nodeOf, &r->transform()));
}

bool NearCameraHider::surelyFar(const Vec3& cameraPosition, float edge) {
  if (nodes_.empty()) return false;
  // Each node's reach from its parent's: its local pose moves its origin by the length of its
  // position, as stretched by the parents, and its turn and scale stretch what hangs below by
  // the largest scale at most. The turn comes from a quaternion of squared length qq, which
  // the matrix of a pose builds into a true turn scaled by qq plus (1 - qq) times the
  // identity: it stretches by qq + |1 - qq| at most, 1 for a unit one.
  // Every input is summed into `guard` as well: anything not finite shows there, and the look
  // then gives up.
  float guard = 0;
  auto stretchOf = [&guard](const Transform& t) {
    const Vec3 s = t.localScale();
    const Quat q = t.localRotation();
    const float sx = std::fabs(s.x), sy = std::fabs(s.y), sz = std::fabs(s.z);
    const float qq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    guard += sx + sy + sz + qq;
    return std::max({sx, sy, sz}) * (qq + std::fabs(1.0f - qq));
  };
  reach_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Node& n = nodes_[i];
    if (n.parent < 0) {
      reach_[i] = {0.0f, 1.0f};
      continue;
    }
    const Transform& t = *n.transform;
    const float len = t.localPosition().length();
    guard += len;
    const Reach& up = reach_[static_cast<std::size_t>(n.parent)];
    reach_[i] = {up.offset + up.stretch * len, up.stretch * stretchOf(t)};
  }
  // A piece's box in the world is its mesh's box carried by the node's matrix and then boxed
  // along the world's axes: every corner lies within the stretch times (the box centre's
  // distance plus the sum of the extents) of the node's origin. One without a mesh is a point
  // at that origin.
  float reach = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Reach& n = reach_[static_cast<std::size_t>(pieceNodes_[i])];
    float r = n.offset;
    if (const Mesh* mesh = pieces_[i]->mesh.get()) {
      const Bounds& b = mesh->bounds();
      const float box = b.center.length() + std::fabs(b.extents.x) + std::fabs(b.extents.y) + std::fabs(b.extents.z);
      guard += box;
      r += n.stretch * box;
    }
    reach = std::max(reach, r);
  }
  // This object's own matrix, the one the full look starts from, stretches by no more than
  // its own pose and every parent's together.
  const Mat4 own = nodes_[0].transform->localToWorldMatrix();
  float stretch = 1;
  for (const Transform* t = nodes_[0].transform; t; t = t->parent()) stretch *= stretchOf(*t);
  const Vec3 origin{own.at(0, 3), own.at(1, 3), own.at(2, 3)};
  const float far = stretch * reach;
  const float away = Vec3::distance(cameraPosition, origin) - far;
  const float size = std::max({std::fabs(cameraPosition.x), std::fabs(cameraPosition.y), std::fabs(cameraPosition.z),
                               std::max({std::fabs(origin.x), std::fabs(origin.y), std::fabs(origin.z)}) + far});
  guard += far + away + size;
  // No piece's box comes nearer than `away`, and the full look's sizes stay within `size`. It
  // re-measures the walk's way only when its nearest distance lies within a thousandth of its
  // sizes of the edge; twice that margin past the edge leaves every rounding of its nearest
  // distance past the edge as well, so it would find the camera away too.
  return std::isfinite(guard) && size < 1e6f && away > edge + 2e-3f * (1.0f + size);
}

void NearCameraHider::apply(const Vec3& cameraPosition) {
  std::erase_if(hidden_, [](const Hidden& h) { return !h.renderer.alive(); });
  const std::vector<MeshRenderer*>& all = pieces();
  // Once hidden, the pieces come back a little farther out than they went, so a camera
  // resting at the edge does not flicker them.
  const float edge = nearDistance + (hidden_.empty() ? 0.0f : kShowAgainMargin);
  if (surelyFar(cameraPosition, edge)) {
    showAll();
    return;
  }
  worlds_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    const Transform& t = *nodes_[i].transform;
    worlds_[i] = nodes_[i].parent < 0 ? t.localToWorldMatrix()
                                      : worlds_[static_cast<std::size_t>(nodes_[i].parent)] *
                                            Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  }
  std::vector<MeshRenderer*> shown;
  // Pieces that only cast a shadow are not seen anyway.
  auto seen = [&](const MeshRenderer& r, bool hidden) {
    return hidden || (r.enabled() && r.mesh && r.shadowCasting != ShadowCasting::ShadowsOnly);
  };
  float nearest = std::numeric_limits<float>::infinity();
  float size = std::max({std::fabs(cameraPosition.x), std::fabs(cameraPosition.y), std::fabs(cameraPosition.z)});
  bool finite = true;
  for (std::size_t i = 0; i < all.size(); ++i) {
    MeshRenderer* r = all[i];
    const bool hidden = isHidden(*r);
    if (!seen(*r, hidden)) continue;
    const Bounds b = r->worldBounds(worlds_[static_cast<std::size_t>(pieceNodes_[i])]);
    const float d = distanceToBox(b, cameraPosition);
    finite = finite && std::isfinite(d);
    size = std::max({size, std::fabs(b.center.x) + b.extents.x, std::fabs(b.center.y) + b.extents.y,
                     std::fabs(b.center.z) + b.extents.z});
    nearest = std::min(nearest, d);
    if (!hidden) shown.push_back(r);
  }
  // The matrices above multiply the same factors as each piece's own walk to the root, only
  // grouped from the top down, so the two differ by float rounding alone: a few millionths of
  // the sizes involved. Only whether the camera is inside the edge counts, so any distance
  // farther from the edge than a thousandth of those sizes gives the answer the walk would;
  // closer in than that (or with anything not finite), the distance is taken the walk's way.
  if (!finite || !(std::fabs(nearest - edge) > 1e-3f * (1.0f + size))) {
    nearest = std::numeric_limits<float>::infinity();
    for (MeshRenderer* r : all)
      if (seen(*r, isHidden(*r))) nearest = std::min(nearest, distanceToBox(r->worldBounds(), cameraPosition));
  }
  const bool close = nearest < edge;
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
