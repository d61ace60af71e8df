/*
 * Turns a humanoid bone hierarchy into jointed rigid bodies, and moves poses and velocities in and
 * out of it. The build runs in two passes over the bones, bodies and shapes first, then joints
 * that link each body to its nearest existing ancestor. No bone is cached: later calls look bones
 * up again by path, so one that is renamed or reparented drops out. Poses are written parents
 * first, because moving a parent carries its children along.
 */
#include "platform/physics/Ragdoll.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace hv {

namespace {

constexpr int kNone = -1;
using B = HumanBone;
constexpr int idx(B b) { return static_cast<int>(b); }

// The bone each bone hangs from, and the one its shape reaches toward.
constexpr std::array<int, kRagdollBoneCount> kParent = {
    kNone, idx(B::Hips), idx(B::Hips), idx(B::RightUpperLeg), idx(B::LeftUpperLeg), idx(B::Hips), idx(B::Spine), idx(B::Chest),
    idx(B::UpperChest), idx(B::UpperChest), idx(B::LeftShoulder), idx(B::RightShoulder), idx(B::LeftUpperArm),
    idx(B::RightUpperArm), idx(B::UpperChest), idx(B::Neck)};
// Hips reach up to the spine rather than down a leg. Lower legs, lower arms and head have no
// further bone, so build derives their length from the parent instead.
constexpr std::array<int, kRagdollBoneCount> kReach = {
    idx(B::Spine), idx(B::RightLowerLeg), idx(B::LeftLowerLeg), kNone, kNone, idx(B::Chest), idx(B::UpperChest), idx(B::Neck),
    idx(B::LeftUpperArm), idx(B::RightUpperArm), idx(B::LeftLowerArm), idx(B::RightLowerArm), kNone, kNone, idx(B::Head), kNone};
// Share of the whole mass.
constexpr std::array<float, kRagdollBoneCount> kMassShare = {0.15f, 0.10f, 0.10f, 0.05f, 0.05f, 0.10f, 0.10f, 0.10f,
                                                             0.02f, 0.02f, 0.03f, 0.03f, 0.02f, 0.02f, 0.03f, 0.07f};

void setWorld(Transform& t, const Vec3& p, const Quat& q) { t.setPositionAndRotation(p, q); }

}  // namespace

Transform* Ragdoll::bone(HumanBone b) const { return transform().find(humanoid::bonePath(b)); }

Rigidbody* Ragdoll::body(HumanBone b) const {
  Transform* t = bone(b);
  return t ? t->gameObject().getComponent<Rigidbody>() : nullptr;
}

Ragdoll* Ragdoll::build(GameObject& root, float totalMass) {
  std::array<Transform*, kRagdollBoneCount> bones{};
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    bones[i] = root.transform().find(humanoid::kRagdollBonePaths[i]);
    if (!bones[i]) Log::warning("ragdoll \"{}\" has no bone \"{}\"", root.name(), humanoid::kRagdollBonePaths[i]);
  }
  // Climbs kParent past missing bones: without UpperChest, the neck attaches to Chest. Gives kNone
  // for the hips, or when no ancestor was found.
  auto existingParent = [&](int i) {
    for (int p = kParent[i]; p != kNone; p = kParent[p])
      if (bones[p]) return p;
    return kNone;
  };
  // Opened before the first addComponent and held until return, so it spans the components added
  // and the fields set on them.
  Engine::AwakeBatch batch(root.engine());
  Ragdoll* rd = root.getComponent<Ragdoll>();
  if (!rd) rd = root.addComponent<Ragdoll>();
  std::array<Rigidbody*, kRagdollBoneCount> bodies{};
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    Transform* t = bones[i];
    if (!t) continue;
    GameObject& g = t->gameObject();
    Rigidbody* rb = g.getComponent<Rigidbody>();
    if (!rb) rb = g.addComponent<Rigidbody>();
    // With 50 kg the head gets 3.5 kg. The 0.1 kg floor matters for small totals: at 4 kg a
    // shoulder's 0.08 becomes 0.1. The share of a missing bone is not handed to the others.
    rb->mass = std::max(totalMass * kMassShare[i], 0.1f);
    rb->angularDrag = 0.5f;
    rb->drag = 0.05f;
    bodies[i] = rb;
    // A bone that already has a collider keeps it, so building again refreshes mass, drag and
    // joints but not shapes.
    if (g.getComponent<Collider>()) continue;
    // The shape runs from the bone toward the next bone down the chain; an end bone goes on
    // as far as most of its parent's length.
    Vec3 local;
    if (kReach[i] != kNone && bones[kReach[i]]) {
      local = t->inverseTransformPoint(bones[kReach[i]]->position());
    } else if (int p = existingParent(i); p != kNone) {
      // Also used when the bone to reach toward is missing. A lower leg whose knee is 0.4 from the
      // hip joint extends 0.32 further in the same direction.
      local = t->inverseTransformDirection(t->position() - bones[p]->position()) * 0.8f;
    } else {
      local = Vec3{0, 0.2f, 0};
    }
    float len = local.length();
    // The head is a sphere whatever its length. Other bones shorter than 0.05 get a small sphere,
    // being too short to give a capsule a useful axis.
    if (i == idx(B::Head) || len < 0.05f) {
      auto* s = g.addComponent<SphereCollider>();
      s->radius = i == idx(B::Head) ? 0.11f : 0.06f;
      s->center = i == idx(B::Head) ? local.normalized() * 0.08f : Vec3{};
      continue;
    }
    auto* c = g.addComponent<CapsuleCollider>();
    float ax = std::fabs(local.x), ay = std::fabs(local.y), az = std::fabs(local.z);
    // A capsule can only lie along a local axis, so the largest component wins: (0.02, -0.4, 0.05)
    // gives Y. Ties prefer X, then Y.
    c->direction = (ax >= ay && ax >= az) ? CapsuleDirection::X : (ay >= az ? CapsuleDirection::Y : CapsuleDirection::Z);
    bool torso = i == idx(B::Hips) || i == idx(B::Spine) || i == idx(B::Chest) || i == idx(B::UpperChest);
    // Torso capsules are thick, limbs thin: a spine of length 0.2 gets radius 0.12, an upper leg
    // of 0.4 gets 0.072. The clamps keep odd proportions within a plausible range.
    c->radius = torso ? std::clamp(len * 0.6f, 0.08f, 0.14f) : std::clamp(len * 0.18f, 0.03f, 0.08f);
    c->height = len + 2 * c->radius * (torso ? 0.5f : 0.0f);
    c->center = local * 0.5f;
  }
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    int p = existingParent(i);
    // A bone without an ancestor gets no joint and starts a chain of its own. If the hips are
    // missing, that applies to both upper legs and the spine.
    if (!bones[i] || p == kNone) continue;
    GameObject& g = bones[i]->gameObject();
    auto* j = g.getComponent<CharacterJoint>();
    if (!j) j = g.addComponent<CharacterJoint>();
    // bodies[p] is never null here, since existingParent returns only found bones and the first
    // pass gave each of those a body.
    j->connectedBody = Ref<Rigidbody>(bodies[p]);
    Vec3 axis = (kReach[i] != kNone && bones[kReach[i]]) ? bones[i]->inverseTransformPoint(bones[kReach[i]]->position())
                                                          : bones[i]->inverseTransformDirection(bones[i]->position() - bones[p]->position());
    // Bones that coincide give a near-zero vector that has no direction to normalize, hence the
    // fixed up axis.
    j->axis = axis.sqrLength() > 1e-8f ? axis.normalized() : Vec3::up();
  }
  return rd;
}

RagdollPose Ragdoll::worldPose() const {
  RagdollPose pose;
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    const Transform* t = bone(static_cast<HumanBone>(i));
    if (!t) t = &transform();
    pose[i] = {t->position(), t->rotation()};
  }
  return pose;
}

void Ragdoll::setWorldPose(const RagdollPose& pose) {
  // Parents come before their children in bone order, so each bone lands where it was.
  for (int i = 0; i < kRagdollBoneCount; ++i)
    if (Transform* t = bone(static_cast<HumanBone>(i))) setWorld(*t, pose[i].position, pose[i].rotation);
  // setVelocity touches linear velocity only, so spin is cleared separately below.
  setVelocity(Vec3{});
  for (int i = 0; i < kRagdollBoneCount; ++i)
    if (Rigidbody* rb = body(static_cast<HumanBone>(i))) rb->setAngularVelocity(Vec3{});
}

// The source needs only matching paths, not a Ragdoll. A bone missing on either side is skipped,
// and angular velocity stays as it was.
void Ragdoll::copyPoseFrom(const Transform& sourceRoot, const Vec3& velocity) {
  for (int i = 0; i < kRagdollBoneCount; ++i) {
    Transform* src = sourceRoot.find(humanoid::kRagdollBonePaths[i]);
    Transform* dst = bone(static_cast<HumanBone>(i));
    if (src && dst) setWorld(*dst, src->position(), src->rotation());
  }
  setVelocity(velocity);
}

// The two top transforms are not aligned, only their descendants. Each child is placed before the
// recursion into it, or moving it would shift the grandchildren already set. Surplus children on
// the longer side are left alone.
void Ragdoll::copyPoseByIndex(const Transform& source, Transform& destination, const Vec3& velocity) {
  int n = std::min(source.childCount(), destination.childCount());
  for (int i = 0; i < n; ++i) {
    Transform* s = source.child(i);
    Transform* d = destination.child(i);
    if (!s || !d) break;
    setWorld(*d, s->position(), s->rotation());
    if (auto* rb = d->gameObject().getComponent<Rigidbody>()) rb->setVelocity(velocity);
    copyPoseByIndex(*s, *d, velocity);
  }
}

void Ragdoll::setKinematic(bool kinematic) {
  for (int i = 0; i < kRagdollBoneCount; ++i)
    if (Rigidbody* rb = body(static_cast<HumanBone>(i))) rb->isKinematic = kinematic;
}

void Ragdoll::setVelocity(const Vec3& v) {
  for (int i = 0; i < kRagdollBoneCount; ++i)
    if (Rigidbody* rb = body(static_cast<HumanBone>(i))) rb->setVelocity(v);
}

}  // namespace hv
