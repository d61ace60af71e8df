/*
 * Starts a routine with the object that destroys it after kLifetime seconds.
 */
#include "npc/DistractingSound.h"

#include "platform/core/Engine.h"

void DistractingSound::start() { startRoutine(SelfDestroy()); }

hv::Routine DistractingSound::SelfDestroy() {
  co_await hv::WaitSeconds(kLifetime);
  engine().destroy(&gameObject());
}
