/*
 * Sends each message to standard error and to the registered listeners, all through one
 * process-wide state. A single mutex guards the listener list and the echo settings, while the two
 * counters are atomics read without it. The mutex is not recursive, so a listener must not add or
 * remove listeners either.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace hv {
namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<Log::ListenerId, Log::Listener>> listeners;
  Log::ListenerId next = 1;
  std::atomic<std::uint64_t> errors{0}, warnings{0};
  bool echo = true;
  LogLevel echoLevel = LogLevel::Info;
};
LogState& state() {
  // Built on first use, so logging works even during the start-up of other static objects.
  static LogState s;
  return s;
}
const char* label(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::write(LogLevel level, std::string_view message) {
  auto& s = state();
  if (level == LogLevel::Error) s.errors++;
  if (level == LogLevel::Warning) s.warnings++;
  std::lock_guard lock(s.mutex);
  // Filters the echo only: at echoLevel Warning an Info message is not printed but still reaches
  // the listeners.
  if (s.echo && level >= s.echoLevel) {
    // A string_view need not end in a zero byte, so the length is passed as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", label(level), static_cast<int>(message.size()), message.data());
  }
  for (auto& [id, l] : s.listeners) l(level, message);
}

Log::ListenerId Log::addListener(Listener l) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.listeners.emplace_back(s.next, std::move(l));
  return s.next++;
}

void Log::removeListener(ListenerId id) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [&](auto& p) { return p.first == id; });
}

std::uint64_t Log::errorCount() { return state().errors.load(); }
std::uint64_t Log::warningCount() { return state().warnings.load(); }
void Log::resetCounts() {
  state().errors = 0;
  state().warnings = 0;
}
void Log::setEcho(bool on) {
  std::lock_guard lock(state().mutex);
  state().echo = on;
}
void Log::setEchoLevel(LogLevel minimum) {
  std::lock_guard lock(state().mutex);
  state().echoLevel = minimum;
}

}  // namespace hv
