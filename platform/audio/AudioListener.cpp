/*
 * Registers the listener while it is enabled; the destructor repeats the removal so the system
 * keeps no dangling pointer.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace hv {

AudioListener::~AudioListener() {
  if (system_) system_->removeListener(this);
}

void AudioListener::onEnable() {
  if (AudioSystem* s = engine().system<AudioSystem>()) s->addListener(this);
}

void AudioListener::onDisable() {
  if (system_) system_->removeListener(this);
}

}  // namespace hv
