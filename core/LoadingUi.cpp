/*
 * Marks its own object to survive scene loads on awaking.
 */
#include "core/LoadingUi.h"

#include "platform/core/Engine.h"

void LoadingUi::awake() { engine().dontDestroyOnLoad(&gameObject()); }
