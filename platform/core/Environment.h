#pragma once
// The outside world as the game sees it: calendar, device and display. Tests replace it.
#include <cstdint>
#include <functional>
#include <string>

namespace hv {

enum class DeviceClass { Handheld = 0, Desktop = 1, Console = 2, Unknown = 3 };

struct DateTime {
  int year = 2026, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  int dayOfYear = 1;  // 1..366
  int dayOfWeek = 4;  // 0 Sunday .. 6 Saturday
};

struct Environment {
  std::function<DateTime()> localNow;
  std::function<DateTime()> utcNow;
  DeviceClass deviceClass = DeviceClass::Desktop;
  int systemMemoryMB = 8192;
  std::string graphicsDeviceName = "Headless";
  std::string operatingSystem = "Linux";
  int refreshRate = 60;
  bool supportsFloatRenderTextures = true;
  std::string systemLanguage = "English";

  // Never 0: an unknown refresh rate counts as 60.
  int refreshRateOrDefault() const { return refreshRate > 0 ? refreshRate : 60; }
  DateTime local() const;
  DateTime utc() const;

  static Environment system();
  static DateTime fromTimeT(long long t, bool utc);
};

}  // namespace hv
