#pragma once
// The bed at home: sleeping ends the evening.
#include "player/InteractableEntity.h"

class HomeBed : public InteractableEntity {};
