#pragma once
// What the interaction component asks of physics: the sphere overlap of the search, the wall
// check against "Structure", the collider of a tool put into the world and the body of a thrown
// one. WorldInteractionPhysics answers from the engine's physics world; tests stand in with a
// world of their own.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"

namespace hv {
class Component;
class Engine;
class GameObject;
}  // namespace hv

// What a tool lying in the world rubs and bounces with.
inline constexpr hv::PhysicMaterial kThrownItemPhysicMaterial{0.6f, 0.2f};
// The solid shape of a tool in the world: roughly a hand tool, something to find and to bounce.
inline constexpr hv::Vec3 kToolColliderSize{0.3f, 0.1f, 0.3f};

class InteractionPhysics {
 public:
  virtual ~InteractionPhysics() = default;
  // Colliders touching the sphere on the mask's layers (triggers as the physics default),
  // written into `out` (at most `capacity`); returns how many.
  virtual int overlapSphere(const hv::Vec3& center, float radius, std::uint32_t layerMask, hv::Ref<hv::Component>* out, int capacity) = 0;
  // Whether a ray of that length hits the "Structure" layer, triggers included.
  virtual bool structureHit(const hv::Vec3& origin, const hv::Vec3& direction, float length) = 0;
  // A box collider with the thrown-item physics material on a tool put into the world.
  virtual void addToolCollider(hv::GameObject& tool) = 0;
  // A rigid body with continuous collision detection, at rest, then the impulse.
  virtual void launchThrownTool(hv::GameObject& tool, const hv::Vec3& impulse) = 0;
};

class WorldInteractionPhysics : public InteractionPhysics {
 public:
  explicit WorldInteractionPhysics(hv::Engine& e) : engine_(e) {}
  int overlapSphere(const hv::Vec3& center, float radius, std::uint32_t layerMask, hv::Ref<hv::Component>* out, int capacity) override;
  bool structureHit(const hv::Vec3& origin, const hv::Vec3& direction, float length) override;
  void addToolCollider(hv::GameObject& tool) override;
  void launchThrownTool(hv::GameObject& tool, const hv::Vec3& impulse) override;

 private:
  hv::Engine& engine_;
};
