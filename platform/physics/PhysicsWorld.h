#pragma once
// The physics world: Bullet behind the engine's object model. Stepped at the engine's fixed
// rate; each step first takes the pose of every collider that is not a moving body from its
// transform, then simulates, then writes the bodies' poses back and sends the trigger and
// collision callbacks. The same scene stepped the same way gives the same results.
//
// Trigger callbacks: onTriggerEnter and onTriggerExit come from the fixed step that finds the
// change; onTriggerStay is sent once per frame (before the component updates) for every pair
// that overlaps, including in the frame of its enter, in every frame whose time runs (none
// while the time scale is 0). Callbacks go to every active, enabled
// component of both objects, and of the body's object for a collider on a child of a body
// (collision callbacks likewise). Disabling or destroying either collider, or deactivating its
// object, sends the exit at once (to the side that is going away only while it is still
// active). A trigger reports controllers, bodies (kinematic too) and other triggers that move;
// two colliders that both stand still never meet.
//
// A Rigidbody takes its shape from the first solid box, sphere or capsule on its own object;
// colliders on child objects ride along with it (and report to it) but give it no shape.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/System.h"
#include "platform/physics/Layers.h"

namespace hv {

class Collider;
class Rigidbody;
class CharacterController;
class CharacterJoint;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Rigidbody* rigidbody() const;
  Transform* transform() const;
};

class PhysicsWorld : public System {
 public:
  explicit PhysicsWorld(Engine& e);
  ~PhysicsWorld() override;

  static PhysicsWorld* of(Engine& e);

  Vec3 gravity{0, -9.81f, 0};
  // Whether queries hit triggers when they say UseGlobal.
  bool queriesHitTriggers = true;

  // ---- queries: against the world as of the last step, plus colliders added since ---------
  bool raycast(const Vec3& origin, const Vec3& direction, RaycastHit* hit = nullptr, float maxDistance = 1e6f,
               LayerMask mask = LayerMask::everything(), QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = 1e6f,
                                     LayerMask mask = LayerMask::everything(),
                                     QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // A sphere of `radius` swept from `origin`; `distance` is how far its centre travelled.
  bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit* hit = nullptr,
                  float maxDistance = 1e6f, LayerMask mask = LayerMask::everything(),
                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Colliders touching the sphere or box, written into `results` (at most `capacity`, in no
  // particular order); returns how many were written.
  int overlapSphereNonAlloc(const Vec3& center, float radius, Collider** results, int capacity,
                            LayerMask mask = LayerMask::everything(),
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::everything(),
                                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  int overlapBoxNonAlloc(const Vec3& center, const Vec3& halfExtents, Collider** results, int capacity,
                         const Quat& orientation = Quat::identity(), LayerMask mask = LayerMask::everything(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = Quat::identity(),
                                    LayerMask mask = LayerMask::everything(),
                                    QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  bool checkSphere(const Vec3& center, float radius, LayerMask mask = LayerMask::everything(),
                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // Takes every collider's pose from its transform now, instead of at the next step.
  void syncTransforms();
  // One step of `dt` seconds, as the frame loop does it (tests and tools).
  void simulate(float dt);

  std::size_t colliderCount() const;
  std::size_t triggerPairCount() const;

  // ---- System ----------------------------------------------------------------------------
  void fixedUpdate(float dt) override;
  void preUpdate() override;
  void sceneUnloading(Scene& s) override;
  void sceneLoaded(Scene& s) override;

  // ---- for the components ----------------------------------------------------------------
  void colliderEnabled(Collider& c);
  void colliderDisabled(Collider& c);
  void rigidbodyEnabled(Rigidbody& rb);
  void rigidbodyDisabled(Rigidbody& rb);
  void jointEnabled(CharacterJoint& j);
  void jointDisabled(CharacterJoint& j);
  // A controller moved its object: its shape follows at once.
  void controllerMoved(CharacterController& cc);
  // The controller's sweep: the first solid collider the capsule meets moving by `motion`.
  struct SweepHit {
    bool hit = false;
    float fraction = 1;
    Vec3 normal;
    Vec3 point;
    Collider* collider = nullptr;
  };
  SweepHit sweepController(CharacterController& cc, const Vec3& from, const Vec3& motion);
  // Pushes the controller out of whatever solid it is inside; returns the correction.
  Vec3 depenetrateController(CharacterController& cc, const Vec3& at);

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace hv
