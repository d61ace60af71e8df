#pragma once
// A sink: washes the blood off the tool in hand.
#include "player/InteractableEntity.h"

class Sink : public InteractableEntity {};
