#pragma once
// A trigger sphere on an NPC: its animator runs only while something (the player's trigger)
// touches the sphere, so distant NPCs cost no animation.
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class DistantAnimatorSwitcher : public hv::Component {
 public:
  hv::Ref<hv::Animator> thisNPCAnimator;

  void onTriggerEnter(hv::Collider&) override {
    if (auto* a = thisNPCAnimator.live()) a->setEnabled(true);
  }
  void onTriggerExit(hv::Collider&) override {
    if (auto* a = thisNPCAnimator.live()) a->setEnabled(false);
  }
};
