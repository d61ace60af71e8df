#pragma once
// The engine log. Messages may come from any thread; listeners are called on the thread that
// logs, under the log's lock, so a listener must not log itself.
#include <fmt/format.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace hv {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view message)>;
  using ListenerId = std::uint64_t;

  static void write(LogLevel level, std::string_view message);
  template <class... A>
  static void info(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void warning(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
  template <class... A>
  static void error(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

  static ListenerId addListener(Listener l);
  // After this returns the listener is never called again, not even by a write already under way.
  static void removeListener(ListenerId id);

  static std::uint64_t errorCount();
  static std::uint64_t warningCount();
  static void resetCounts();
  // Echo to standard error (on by default; quiet for benchmarks).
  static void setEcho(bool on);
  static void setEchoLevel(LogLevel minimum);
};

}  // namespace hv
