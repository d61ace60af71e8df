/*
 * Connects a component to its owner and engine: switching it on and off, running its routines and
 * calling its message handlers by name. Activation and routines are passed on to the engine, while
 * the message table stays in the component.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hv {

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // The flag is stored even without an owner or with destruction pending; only the callbacks are
  // skipped.
  if (destroyPending() || !owner_) return;
  engine().setComponentActive(this, isActiveAndEnabled());
}

RoutineHandle Component::startRoutine(Routine r) {
  if (!owner_ || !owner_->activeInHierarchy() || destroyPending()) {
    Log::warning("routine not started: '{}' is inactive", owner_ ? owner_->name() : std::string("?"));
    return {};
  }
  return engine().routines().start(this, std::move(r));
}

void Component::stopRoutine(const RoutineHandle& h) {
  // A handle to another component's routine is ignored, as is an empty one.
  if (h.state() && h.state()->owner == this) engine().routines().stop(h);
}

void Component::stopAllRoutines() { engine().routines().stopAll(this); }

void Component::bindMessage(std::string name, MessageFn fn) {
  if (!messages_) messages_ = std::make_unique<MessageTable>();
  (*messages_)[std::move(name)] = std::move(fn);
  // Bound before the component is attached, the owner learns of it when it attaches.
  if (owner_) owner_->bindsMessages_ = true;
}

bool Component::handlesMessage(std::string_view name) const {
  return messages_ && messages_->find(std::string(name)) != messages_->end();
}

bool Component::receiveMessage(std::string_view name, const MessageArg& arg) {
  if (!messages_) return false;
  auto it = messages_->find(std::string(name));
  if (it == messages_->end()) return false;
  auto fn = it->second;  // the handler may rebind itself
  fn(arg);
  return true;
}

}  // namespace hv
