/*
 * Forwards the player's movement calls to an hv::CharacterController held by reference. Once that
 * controller is gone, a move does nothing, the player counts as off the ground and the velocity is
 * zero.
 */
#pragma once
// The player controller's view of the engine's capsule controller.
#include "platform/core/Object.h"
#include "platform/physics/CharacterController.h"
#include "player/PlayerRigLinks.h"

class CharacterControllerLink : public PlayerMotor {
 public:
  explicit CharacterControllerLink(hv::CharacterController* c) : controller_(c) {}
  hv::CharacterController* controller() const { return controller_.live(); }

  void move(const hv::Vec3& displacement) override {
    // A disabled or inactive controller is not moved, though isGrounded and velocity still read
    // it.
    if (auto* c = controller(); c && c->isActiveAndEnabled()) c->move(displacement);
  }
  bool isGrounded() const override { auto* c = controller(); return c && c->isGrounded(); }
  hv::Vec3 velocity() const override { auto* c = controller(); return c ? c->velocity() : hv::Vec3{}; }

 private:
  hv::Ref<hv::CharacterController> controller_;
};
