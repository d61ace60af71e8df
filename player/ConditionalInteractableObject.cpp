#include "player/ConditionalInteractableObject.h"
