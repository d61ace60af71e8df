#pragma once
// The interaction component's physics hooks on the engine's physics world: the sphere overlap of
// the search, the wall check against "Structure", the collider of a tool put into the world and
// the body of a thrown one. Hooks already filled (by a test or a scene) are left as they are.
#include "platform/physics/Collider.h"
#include "player/InteractionServices.h"

namespace hv {
class Engine;
}

// What a tool lying in the world rubs and bounces with.
inline constexpr hv::PhysicMaterial kThrownItemPhysicMaterial{0.6f, 0.2f};
// The solid shape of a tool in the world: roughly a hand tool, something to find and to bounce.
inline constexpr hv::Vec3 kToolColliderSize{0.3f, 0.1f, 0.3f};

void InstallPhysicsServices(InteractionServices& services, hv::Engine& engine);
