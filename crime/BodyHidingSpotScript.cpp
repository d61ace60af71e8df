/*
 * Gives hiding spots the player's hands, but only while those hold a corpse.
 */
#include "crime/BodyHidingSpotScript.h"

#include "player/InteractionScript.h"

InteractionScript* BodyHidingSpotScript::PullingHands() const {
  InteractionScript* hands = InteractionScript::Singleton(engine());
  return hands && hands->GetCurrentPulledCorpse() ? hands : nullptr;
}
