#pragma once
// Reactions to named signals: what a timeline's signal asset does on this object, and what
// code runs when it invokes "the reaction bound to a signal on a receiver" itself.
// A reaction is a list of calls; each call is code, or a method sent by name to an object.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"

namespace hv {

class SignalReceiver : public Component {
 public:
  // Adds a call in code to the signal's reaction.
  void addReaction(std::string signal, std::function<void()> fn);
  // Adds a call of `method` on the object named `target` (empty: this object) to the reaction.
  void addMessageReaction(std::string signal, std::string target, std::string method, MessageArg arg = {});
  void clearReaction(std::string_view signal);
  bool hasReaction(std::string_view signal) const;
  // Runs the reaction's calls in order; false when the signal has none.
  bool invoke(std::string_view signal);
  std::vector<std::string> signals() const;

 private:
  struct Reaction {
    std::string signal;
    std::vector<std::function<void()>> calls;
  };
  Reaction* find(std::string_view signal);
  std::vector<Reaction> reactions_;
};

}  // namespace hv
