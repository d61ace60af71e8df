#pragma once
// On the player's model, beside its animator: the events the model's animations call at fixed
// frames. The throw's release and end, an attack's strike and the katana's swoosh reach the
// interaction component here; footsteps join once their clips are in the game.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class InteractionScript;

class AnimatorEventScript : public hv::Component {
 public:
  static inline const char* kThrowReleaseEvent = "ThrowItemAction";
  static inline const char* kThrowEndEvent = "ThrowItemActionEnd";
  static inline const char* kAttackStrikeEvent = "TakeActionOnAttackAnimation";
  static inline const char* kKatanaSwooshEvent = "KatanaSwooshSound";
  static inline const char* kPourFromGasCanEvent = "PourFromGasCan";

  hv::Ref<InteractionScript> interactionScript;

  void awake() override;
};
