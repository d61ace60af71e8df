#pragma once
// A shower: washes the blood off the player's clothes.
#include "player/InteractableEntity.h"

class Shower : public InteractableEntity {};
