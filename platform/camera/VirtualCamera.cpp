/*
 * Keeps one list of enabled cameras and works out their poses. Enabling a camera lists it with a
 * new activation number, and liveCameras picks out those of one engine in activation order. An
 * update takes the pose from computeState, which a subclass may replace, lets the colliders adjust
 * it, then stores it and moves the object there.
 */
#include "platform/camera/VirtualCamera.h"

#include <algorithm>

#include "platform/camera/CameraCollider.h"
#include "platform/core/Engine.h"

namespace hv {

namespace {
std::vector<VirtualCamera*>& registry() {
  static std::vector<VirtualCamera*> cams;
  return cams;
}
// Shared by every engine and only growing, so the camera enabled last holds the highest number.
std::uint64_t nextActivation() {
  static std::uint64_t n = 0;
  return ++n;
}
}  // namespace

CameraState CameraState::lerp(const CameraState& a, const CameraState& b, float t) {
  t = clamp01(t);
  CameraState r;
  r.position = Vec3::lerp(a.position, b.position, t);
  r.rotation = Quat::slerp(a.rotation, b.rotation, t);
  r.fieldOfView = hv::lerp(a.fieldOfView, b.fieldOfView, t);
  r.nearClipPlane = hv::lerp(a.nearClipPlane, b.nearClipPlane, t);
  r.farClipPlane = hv::lerp(a.farClipPlane, b.farClipPlane, t);
  return r;
}

Transform* VirtualCamera::follow() const {
  GameObject* g = follow_.live();
  return g ? &g->transform() : nullptr;
}
Transform* VirtualCamera::lookAt() const {
  GameObject* g = lookAt_.live();
  return g ? &g->transform() : nullptr;
}
void VirtualCamera::setFollow(Transform* t) { follow_ = t ? Ref<GameObject>(&t->gameObject()) : Ref<GameObject>(); }
void VirtualCamera::setLookAt(Transform* t) { lookAt_ = t ? Ref<GameObject>(&t->gameObject()) : Ref<GameObject>(); }
Transform* VirtualCamera::aimTarget() const { return lookAt() ? lookAt() : follow(); }

void VirtualCamera::onEnable() {
  activation_ = nextActivation();
  auto& r = registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
  // Seed the pose so a brain that cuts to a camera before its first update sees a sane one.
  state_ = lens(transform().position(), transform().rotation());
}

void VirtualCamera::onDisable() { std::erase(registry(), this); }

std::vector<VirtualCamera*> VirtualCamera::liveCameras(const Engine& e) {
  std::vector<VirtualCamera*> r;
  for (VirtualCamera* c : registry())
    if (&c->engine() == &e && c->isActiveAndEnabled() && !c->destroyPending()) r.push_back(c);
  // A camera enabled again while still listed keeps its old place but has a newer number, so list
  // order is not enough. CameraBrain lets the later of two equal priorities win and relies on this
  // order.
  std::stable_sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->activation_ < b->activation_; });
  return r;
}

CameraState VirtualCamera::lens(const Vec3& position, const Quat& rotation) const {
  CameraState s;
  s.position = position;
  s.rotation = rotation;
  s.fieldOfView = fieldOfView;
  s.nearClipPlane = nearClipPlane;
  s.farClipPlane = farClipPlane;
  return s;
}

CameraState VirtualCamera::computeState(float) {
  Vec3 pos = transform().position();
  Quat rot = transform().rotation();
  if (Transform* f = follow()) {
    // The offset is in the target's own frame, so the camera swings round as the target turns.
    pos = f->position() + f->rotation() * followOffset;
    rot = f->rotation();
  }
  if (Transform* l = lookAt()) {
    Vec3 d = l->position() - pos;
    // Closer than about 0.00001 units there is no usable direction, and the rotation chosen above
    // stands.
    if (d.sqrLength() > 1e-10f) rot = Quat::lookRotation(d);
  }
  return lens(pos, rot);
}

void VirtualCamera::updateState(float dt) {
  CameraState s = computeState(dt);
  // Each collider gets the pose the one before it left. They run before the pose is stored, so the
  // stored state and the transform both hold the adjusted position.
  for (CameraCollider* c : gameObject().getComponents<CameraCollider>())
    if (c->isActiveAndEnabled()) c->adjust(*this, s);
  state_ = s;
  transform().setPositionAndRotation(s.position, s.rotation);
}

}  // namespace hv
