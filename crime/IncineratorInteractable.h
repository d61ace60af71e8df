/*
 * Passes the player's interaction on to the incinerator it refers to, and does nothing if that is
 * gone.
 */
#pragma once
// The incinerator's switch.
#include "crime/Incinerator.h"
#include "platform/core/Object.h"
#include "player/InteractableObject.h"

class IncineratorInteractable : public InteractableObject {
 public:
  hv::Ref<Incinerator> incineratorScript;
  void OnInteraction() override {
    if (Incinerator* incinerator = incineratorScript.live()) incinerator->Activate();
  }
};
