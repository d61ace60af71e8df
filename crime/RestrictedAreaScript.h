#pragma once
// A part of the school students may not enter. The player walking in is trespassing, and the
// responsible adults close by at that moment go after them.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class Collider;
}
class Interactable;
class InteractionScript;

class RestrictedAreaScript : public hv::Component {
 public:
  enum class RestictedAreaType { PrincipalsOffice = 0, SecurityRoom = 1, Faculty = 2 };
  static constexpr float kWitnessRadius = 4.5f;
  // A witness on another floor does not count.
  static constexpr float kSameFloorHeight = 2.0f;
  static constexpr int kAlwaysReactingNpcId = 50;

  RestictedAreaType restictedAreaType = RestictedAreaType::PrincipalsOffice;
  hv::Ref<InteractionScript> player;

  // Whether this NPC, at this moment, reacts to the player's trespassing at `playerPosition`.
  static bool Reacts(const Interactable& npc, const hv::Vec3& playerPosition);
  // The NPCs around the player that react now.
  std::vector<Interactable*> Witnesses() const;
  bool playerInside() const { return playerCollidersInside_ > 0; }

  void onTriggerEnter(hv::Collider& other) override;
  void onTriggerExit(hv::Collider& other) override;

 private:
  InteractionScript* hands() const;
  int playerCollidersInside_ = 0;
};
