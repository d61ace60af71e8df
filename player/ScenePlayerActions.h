#pragma once
// The part of the hands' calls the player's own subsystem answers: the attack, and where its
// victim stands; the conversation with an NPC, and where it stands. The rest stay with the base's do-nothing answers until their subsystems come.
#include "core/GameServices.h"

namespace hv {
class Engine;
}

class ScenePlayerActions : public PlayerActions {
 public:
  explicit ScenePlayerActions(hv::Engine& e) : engine_(e) {}
  std::optional<hv::Vec3> preyPosition() override;
  // The school's conversations: the hold on an NPC opens one, and the player faces its NPC.
  std::optional<hv::Vec3> talkingTo() override;
  void talk(InteractableEntity& npc) override;
  void attack(InteractableEntity& npc) override;
  // A classroom desk; only the player's carries the tag the hands look for.
  bool isDesk(InteractableEntity& e) override;
  void dropPulledBody() override;
  // The gloves taken off lie at the player's feet, to be put on again.
  void dropGlovesPickUp(const hv::Vec3& at) override;

 private:
  hv::Engine& engine_;
};
