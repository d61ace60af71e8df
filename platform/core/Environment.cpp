/*
 * Supplies the calendar and device facts the engine asks its environment for. A localNow or utcNow
 * function that has been set wins over the system clock, which is how a test can pin the date.
 */
#include "platform/core/Environment.h"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace hv {

DateTime Environment::fromTimeT(long long t, bool utc) {
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  if (utc) gmtime_r(&tt, &tm);
  else localtime_r(&tt, &tm);
  DateTime d;
  // The C library counts years from 1900 and months and year days from 0: 1 March 2024 arrives as
  // 124, 2 and 60 and leaves as 2024, 3 and 61.
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.dayOfYear = tm.tm_yday + 1;
  d.dayOfWeek = tm.tm_wday;
  return d;
}

DateTime Environment::local() const { return localNow ? localNow() : fromTimeT(std::time(nullptr), false); }
DateTime Environment::utc() const { return utcNow ? utcNow() : fromTimeT(std::time(nullptr), true); }

namespace {
int readMemoryMB() {
  std::ifstream in("/proc/meminfo");
  std::string key;
  long long kb = 0;
  std::string unit;
  // Stops at the first line that is not name, number, unit; an unopened file falls through to
  // 8192.
  while (in >> key >> kb >> unit) {
    if (key == "MemTotal:") return static_cast<int>(kb / 1024);
  }
  return 8192;
}
std::string languageFromEnv() {
  const char* l = std::getenv("LANG");
  std::string s = l ? l : "";
  // Matches a prefix, so "de_AT.UTF-8" gives German; an unset LANG gives English.
  auto starts = [&](const char* p) { return s.rfind(p, 0) == 0; };
  if (starts("ru")) return "Russian";
  if (starts("de")) return "German";
  if (starts("fr")) return "French";
  if (starts("es")) return "Spanish";
  if (starts("pt")) return "Portuguese";
  if (starts("it")) return "Italian";
  if (starts("pl")) return "Polish";
  if (starts("tr")) return "Turkish";
  if (starts("uk")) return "Ukrainian";
  if (starts("el")) return "Greek";
  return "English";
}
}  // namespace

Environment Environment::system() {
  Environment e;
  e.systemMemoryMB = readMemoryMB();
  e.systemLanguage = languageFromEnv();
  return e;
}

}  // namespace hv
