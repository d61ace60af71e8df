/*
 * Asks the scene's InteractionScript to put the gloves on; after a refusal the pair stays active
 * and can be tried again.
 */
#include "player/Gloves.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/InteractionScript.h"

void Gloves::OnInteraction() {
  InteractionScript* hands = InteractionScript::Singleton(engine());
  if (hands && hands->OnGlovesWorn()) gameObject().setActive(false);
}
