#include "player/InteractableObject.h"
