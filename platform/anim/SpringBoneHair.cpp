/*
 * Simulates each bone's tip as a point whose speed is the difference between tip and prevTip.
 * collect flattens the bones under the roots into joints_, and lateUpdate steps them in that
 * order. addRoot, clearRoots and onDisable clear ready_, so the next lateUpdate runs setup again.
 */
#include "platform/anim/SpringBoneHair.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace hv {

void SpringBoneHair::addRoot(Transform* root) {
  if (!root) return;
  roots_.push_back(root->gameObject().ref());
  ready_ = false;
}

void SpringBoneHair::clearRoots() {
  restorePose();
  roots_.clear();
  joints_.clear();
  ready_ = false;
}

void SpringBoneHair::collect(Transform* t, bool isRoot) {
  // Parents come before their children, so a child always swings from its parent's new pose.
  if (!isRoot) {
    Joint j;
    j.bone = t->gameObject().ref();
    j.restLocal = t->localRotation();
    // The first child marks the tip; a leaf bone gets one tipLength down its own y axis.
    Vec3 local = t->childCount() > 0 ? t->child(0)->localPosition() : Vec3{0, -settings_.tipLength, 0};
    if (local.sqrLength() < 1e-10f) local = Vec3{0, -settings_.tipLength, 0};
    Vec3 scaled = Vec3::scale(local, t->lossyScale());
    j.length = std::max(1e-4f, scaled.length());
    j.axis = local.normalized();
    j.tip = j.prevTip = t->position() + t->rotation() * (j.axis * j.length);
    joints_.push_back(j);
  }
  for (int i = 0; i < t->childCount(); ++i) collect(t->child(i), false);
}

void SpringBoneHair::setup() {
  // Undo the swing first, or a bent pose would be recorded as rest.
  restorePose();
  joints_.clear();
  for (auto& r : roots_)
    if (GameObject* g = r.live()) collect(&g->transform(), true);
  ready_ = true;
}

void SpringBoneHair::start() {
  if (!ready_) setup();
}

void SpringBoneHair::restorePose() {
  for (auto& j : joints_)
    if (GameObject* g = j.bone.live()) g->transform().setLocalRotation(j.restLocal);
}

void SpringBoneHair::onDisable() {
  restorePose();
  // Coming back on, the tips start from wherever the body then stands.
  ready_ = false;
}

void SpringBoneHair::lateUpdate() {
  if (!ready_) setup();
  float dt = engine().time().deltaTime;
  if (dt <= 0) return;
  float keep = 1 - clamp01(settings_.drag);
  Vec3 gravity = settings_.gravityDir.normalized() * (settings_.gravityPower * dt);
  for (auto& j : joints_) {
    GameObject* g = j.bone.live();
    if (!g) continue;
    Transform& t = g->transform();
    Quat parentRot = t.parent() ? t.parent()->rotation() : Quat::identity();
    Vec3 origin = t.position();
    Vec3 restDir = parentRot * (j.restLocal * j.axis);
    // With drag 0.4, a tip that moved 0.01 last step carries on by 0.006 before the pull toward
    // rest and gravity are added.
    Vec3 next = j.tip + (j.tip - j.prevTip) * keep + restDir * (settings_.stiffness * dt) + gravity;
    Vec3 dir = (next - origin).normalized();
    if (dir.sqrLength() < 1e-12f) dir = restDir;
    // Put the tip back at the bone's length, so the bone swings without stretching.
    next = origin + dir * j.length;
    j.prevTip = j.tip;
    j.tip = next;
    // Turning from the rest pose each time, not from the last one, keeps twist from building up.
    t.setRotation(Quat::fromToRotation(restDir, dir) * (parentRot * j.restLocal));
  }
}

float SpringBoneHair::maxAngleFromRest() const {
  float m = 0;
  for (auto& j : joints_)
    if (GameObject* g = j.bone.live()) m = std::max(m, Quat::angle(g->transform().localRotation(), j.restLocal));
  return m;
}

}  // namespace hv
