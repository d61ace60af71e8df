/*
 * Forwards the player controller's animator calls to an engine animator that it refers to but does
 * not own. Each call looks the reference up again, so once the animator is destroyed, setters do
 * nothing and getters return false or zero.
 */
#pragma once
// The player controller's view of the model's engine animator.
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "player/PlayerRigLinks.h"

class AnimatorLink : public PlayerAnimator {
 public:
  explicit AnimatorLink(hv::Animator* animator) : animator_(animator) {}

  // Null once the animator is gone; use the result at once instead of storing it.
  hv::Animator* animator() const { return animator_.live(); }

  // A destroyed model answers as an animator with nothing in it.
  hv::GameObject* model() const override { return animator_.alive() ? &animator_->gameObject() : nullptr; }
  void setBool(std::string_view name, bool value) override { if (auto* a = animator()) a->setBool(name, value); }
  bool getBool(std::string_view name) const override { auto* a = animator(); return a && a->getBool(name); }
  void setTrigger(std::string_view name) override { if (auto* a = animator()) a->setTrigger(name); }
  void setLayerWeight(int layer, float weight) override {
    // An index past the last layer is dropped, so a model with fewer layers can take the same
    // calls.
    if (auto* a = animator(); a && layer < a->layerCount()) a->setLayerWeight(layer, weight);
  }
  float layerWeight(int layer) const override { auto* a = animator(); return a ? a->layerWeight(layer) : 0.0f; }
  void crossFadeInFixedTime(std::string_view state, float seconds) override {
    if (auto* a = animator()) a->crossFadeInFixedTime(state, seconds);
  }
  void play(std::string_view state) override { if (auto* a = animator()) a->play(state, -1, 0.0f); }

 private:
  hv::Ref<hv::Animator> animator_;
};
