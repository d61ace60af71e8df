/*
 * Binds the model's animation events to calls on the interaction component. The reference is
 * looked up when an event fires, not when it is bound, so it may be set after awake, and an event
 * without a live component does nothing.
 */
#include "player/AnimatorEventScript.h"

#include "player/InteractionScript.h"

void AnimatorEventScript::awake() {
  bindMessage(kThrowReleaseEvent, [this](const hv::MessageArg&) {
    if (auto* hands = interactionScript.live()) hands->ThrowItemTrigger();
  });
  bindMessage(kAttackStrikeEvent, [this](const hv::MessageArg&) {
    if (auto* hands = interactionScript.live()) hands->TakeActionOnAttackAnimation();
  });
  bindMessage(kKatanaSwooshEvent, [this](const hv::MessageArg&) {
    if (auto* hands = interactionScript.live()) hands->PlaySound(hands->katanaSwooshSound);
  });
  bindMessage(kPourFromGasCanEvent, [this](const hv::MessageArg&) {
    if (auto* hands = interactionScript.live()) hands->InstantiateGasolineParticles();
  });
  bindMessage(kThrowEndEvent, [this](const hv::MessageArg&) {
    if (auto* hands = interactionScript.live()) hands->ThrowItemProcessEnd();
  });
}
