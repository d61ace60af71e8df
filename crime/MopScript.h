#pragma once
// The mop head in the player's hand: while the player performs the cleaning, every pool it
// rests on starts its cleaning, and being seen at it is incriminating for a moment.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class InteractionScript;

class MopScript : public hv::Component {
 public:
  static constexpr float kIncriminatingSeconds = 1.3f;

  bool isCleaning = false;
  bool isInitialized = false;
  hv::Ref<InteractionScript> interactionScript;

  // Called when the player's hand models are built.
  void Init(InteractionScript& hands);

  void update() override;
  void onTriggerStay(hv::Collider& other) override;
};
