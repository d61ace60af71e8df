/*
 * Turns the head bone once per frame, from update or lateUpdate as late_ selects. Both call apply,
 * which settles the untouched pose in base_, turns it toward the goal and keeps the result in
 * written_. wrote_ and written_ let the next run tell its own rotation from a pose set elsewhere.
 */
#include "platform/anim/AvatarLookAtHead.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace hv {

void AvatarLookAtHead::setTarget(Transform* target) {
  target_ = target ? target->gameObject().ref() : Ref<GameObject>();
  if (!target) hasPos_ = false;
}
Transform* AvatarLookAtHead::target() const {
  GameObject* g = target_.live();
  return g ? &g->transform() : nullptr;
}
void AvatarLookAtHead::setTargetPosition(const Vec3& p) {
  targetPos_ = p;
  hasPos_ = true;
}
void AvatarLookAtHead::clearTarget() {
  target_.reset();
  hasPos_ = false;
}
bool AvatarLookAtHead::hasTarget() const { return target_.alive() || hasPos_; }

void AvatarLookAtHead::setHead(Transform* head) {
  head_ = head ? head->gameObject().ref() : Ref<GameObject>();
  wrote_ = false;
}

Transform* AvatarLookAtHead::head() {
  if (GameObject* g = head_.live()) return &g->transform();
  Transform* t = transform().findDeep(humanoid::kHead);
  if (t) head_ = t->gameObject().ref();
  wrote_ = false;
  return t;
}

void AvatarLookAtHead::update() {
  if (!late_) apply();
}
void AvatarLookAtHead::lateUpdate() {
  if (late_) apply();
}

void AvatarLookAtHead::onDisable() {
  // The base goes back only while the head still holds our rotation, so a pose set by something
  // else since then stays.
  if (GameObject* g = head_.live(); g && wrote_ && g->transform().localRotation() == written_) g->transform().setLocalRotation(base_);
  wrote_ = false;
}

void AvatarLookAtHead::apply() {
  Transform* h = head();
  if (!h) return;
  // Something else posed the head since our last turn: that pose is the new base.
  Quat local = h->localRotation();
  if (!wrote_ || !(local == written_)) base_ = local;
  Transform* tt = target();
  if (!tt && !hasPos_) {
    if (wrote_) h->setLocalRotation(base_);
    wrote_ = false;
    return;
  }
  Vec3 goal = tt ? tt->position() : targetPos_;
  Quat parentRot = h->parent() ? h->parent()->rotation() : Quat::identity();
  Quat baseWorld = parentRot * base_;
  // Limits are measured in the body's frame: yaw about its up axis, pitch about its right axis.
  Quat body = transform().rotation();
  Vec3 dir = body.inverse() * (goal - h->position());
  if (dir.sqrLength() < 1e-8f) return;
  dir = dir.normalized();
  float yaw = std::atan2(dir.x, dir.z) * kRad2Deg;
  // A goal above the head gives a negative pitch: dir (0, 0.5, 0.866) yields yaw 0 and pitch -30.
  float pitch = -std::asin(clamp(dir.y, -1.0f, 1.0f)) * kRad2Deg;
  yaw = clamp(yaw, -yawLimit_, yawLimit_);
  pitch = clamp(pitch, -pitchLimit_, pitchLimit_);
  Vec3 bodyFwd = body * Vec3::forward();
  Vec3 want = body * (Quat::euler(pitch, yaw, 0) * Vec3::forward());
  // The turn is applied on top of the base pose rather than replacing it, so a tilt from the
  // animation survives.
  Quat turn = Quat::fromToRotation(bodyFwd, want);
  Quat worldGoal = Quat::slerp(baseWorld, turn * baseWorld, weight_);
  written_ = (parentRot.inverse() * worldGoal).normalized();
  h->setLocalRotation(written_);
  // Read back because the exact comparisons with written_ use what the transform returns, which
  // may differ from what was set.
  written_ = h->localRotation();
  wrote_ = true;
}

}  // namespace hv
