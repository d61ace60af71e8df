#pragma once
// A list of listeners that a control invokes when something happens to it (a click, a new
// value). Listeners added or removed while it is being invoked take effect from the next call.
#include <functional>
#include <utility>
#include <vector>

namespace hv {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int addListener(Listener fn) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
  }
  void removeListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->id == id) {
        listeners_.erase(it);
        return;
      }
  }
  void removeAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  void invoke(Args... args) const {
    // A copy, so a listener that closes a window (and clears this list) does not pull the
    // vector out from under the loop.
    auto snapshot = listeners_;
    for (auto& l : snapshot)
      if (l.fn) l.fn(args...);
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace hv
