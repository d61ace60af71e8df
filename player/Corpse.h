#pragma once
// On the colliders of a body tagged "Corpse": the player can pull it.
#include "player/InteractableEntity.h"

class Corpse : public InteractableEntity {};
