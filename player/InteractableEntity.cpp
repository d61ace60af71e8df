#include "player/InteractableEntity.h"

// Anchors the vtable in one translation unit.
InteractableEntity::~InteractableEntity() = default;
