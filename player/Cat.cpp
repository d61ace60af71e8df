#include "player/Cat.h"

#include "core/GameServices.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "player/InteractionScript.h"

void Cat::OnInteraction() {
  // Once per scene: the trigger stays off until the home is entered again.
  if (hv::Collider* c = triggerCol.live()) c->setEnabled(false);
  GameServices::of(engine()).achievements->onPettingCat();
  if (InteractionScript* hands = InteractionScript::Singleton(engine())) hands->PetCat(transform());
}
