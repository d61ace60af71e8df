/*
 * Registers its object with the engine when the component awakes.
 */
#include "core/DontDestroyScript.h"

#include "platform/core/Engine.h"

void DontDestroyScript::awake() { engine().dontDestroyOnLoad(&gameObject()); }
