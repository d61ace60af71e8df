#include "player/ItemInteractable.h"

#include "platform/core/Engine.h"

void ItemInteractable::PickedUp() { engine().destroy(&gameObject()); }
