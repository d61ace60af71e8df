#include "player/ItemInteractable.h"

#include "core/GameScript.h"
#include "platform/core/Engine.h"

void ItemInteractable::PickedUp() {
  // Taken where it belongs to someone: whoever sees it happen reacts.
  if (alertNpcsAroundIfStolen)
    if (GameScript* hub = GameScript::Singleton(engine())) hub->OnStealingItemCheck();
  engine().destroy(&gameObject());
}
