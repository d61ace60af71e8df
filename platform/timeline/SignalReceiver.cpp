/*
 * Keeps a list of calls under each signal name and runs them when that signal is invoked. Both
 * ways of adding end in addReaction, which appends to the signal's existing entry or makes a new
 * one; a message reaction is wrapped in a function that finds its target by name when run.
 */
#include "platform/timeline/SignalReceiver.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace hv {

// The pointer is good only until reactions_ next changes, since the vector may move its entries.
SignalReceiver::Reaction* SignalReceiver::find(std::string_view signal) {
  for (auto& r : reactions_)
    if (r.signal == signal) return &r;
  return nullptr;
}

void SignalReceiver::addReaction(std::string signal, std::function<void()> fn) {
  Reaction* r = find(signal);
  if (!r) {
    reactions_.push_back({std::move(signal), {}});
    r = &reactions_.back();
  }
  r->calls.push_back(std::move(fn));
}

void SignalReceiver::addMessageReaction(std::string signal, std::string target, std::string method, MessageArg arg) {
  // Resolved when the reaction runs: the target may be created or replaced in between.
  Ref<GameObject> self = gameObject().ref();
  addReaction(std::move(signal), [self, target = std::move(target), method = std::move(method), arg = std::move(arg)] {
    GameObject* me = self.live();
    if (!me) return;
    GameObject* to = target.empty() ? me : me->engine().find(target);
    if (!to) {
      Log::warning("signal reaction on '{}': no object '{}' for '{}'", me->name(), target, method);
      return;
    }
    if (!to->sendMessage(method, arg)) Log::warning("signal reaction on '{}': '{}' does not answer '{}'", me->name(), to->name(), method);
  });
}

void SignalReceiver::clearReaction(std::string_view signal) {
  std::erase_if(reactions_, [&](const Reaction& r) { return r.signal == signal; });
}

bool SignalReceiver::hasReaction(std::string_view signal) const {
  for (auto& r : reactions_)
    if (r.signal == signal) return true;
  return false;
}

bool SignalReceiver::invoke(std::string_view signal) {
  Reaction* r = find(signal);
  if (!r) return false;
  // Copied: a call may rebind this reaction or destroy the receiver.
  auto calls = r->calls;
  for (auto& c : calls)
    if (c) c();
  // An existing reaction counts as an answer even if its calls were empty functions and got
  // skipped.
  return true;
}

std::vector<std::string> SignalReceiver::signals() const {
  std::vector<std::string> r;
  for (auto& x : reactions_) r.push_back(x.signal);
  return r;
}

}  // namespace hv
