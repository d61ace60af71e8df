#pragma once
// A trigger sphere on an NPC: its animator runs only while the player touches the sphere, so
// distant NPCs cost no animation. The player's contacts are counted: the player can touch it
// with more than one collider, and leaving with one while another still touches keeps it on.
// Other NPCs' spheres, walls and props are no reason to animate.
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class DistantAnimatorSwitcher : public hv::Component {
 public:
  static constexpr const char* kPlayerTag = "Player";

  hv::Ref<hv::Animator> thisNPCAnimator;
  int playerContacts = 0;

  void onTriggerEnter(hv::Collider& other) override;
  void onTriggerExit(hv::Collider& other) override;
};
