#pragma once
// The NPC's view of the engine's animator on its model.
#include "npc/NpcAnimator.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"

class AnimatorNpcAnimator : public hv::Component, public NpcAnimator {
 public:
  hv::Ref<hv::Animator> animator;

  void setBool(const std::string& name, bool value) override {
    if (auto* a = animator.live()) a->setBool(name, value);
  }
  bool getBool(const std::string& name) const override { return animator.live() && animator->getBool(name); }
  void setInteger(const std::string& name, int value) override {
    if (auto* a = animator.live()) a->setInteger(name, value);
  }
  int getInteger(const std::string& name) const override { return animator.live() ? animator->getInteger(name) : 0; }
  void setTrigger(const std::string& name) override {
    if (auto* a = animator.live()) a->setTrigger(name);
  }
  void crossFade(const std::string& state, float seconds) override {
    if (auto* a = animator.live()) a->crossFadeInFixedTime(state, seconds);
  }
  std::string currentState() const override { return animator.live() ? animator->currentState().name : std::string{}; }
  void setMovement(bool move, bool run) override {
    hv::Animator* a = animator.live();
    if (!a) return;
    // Parameter indices depend on the controller alone; found again when it or the animator
    // changes, with the warnings setBool would give. The controller is held, so a new one
    // cannot turn up at the old one's address.
    if (a != movementAnimator_ || a->controller() != movementController_) {
      movementAnimator_ = a;
      movementController_ = a->controller();
      moveId_ = a->parameterId(kMoveParameter, hv::AnimatorParameterType::Bool);
      runId_ = a->parameterId(kRunParameter, hv::AnimatorParameterType::Bool);
    }
    a->setBoolAt(moveId_, move);
    a->setBoolAt(runId_, run);
  }

 private:
  const hv::Animator* movementAnimator_ = nullptr;
  std::shared_ptr<const hv::AnimatorController> movementController_;
  int moveId_ = -1;
  int runId_ = -1;
};
