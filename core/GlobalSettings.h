#pragma once
// The snapshot of every setting, published by the settings menu and read by the game scenes.
// Until the menu publishes one, the handler holds the desktop recommended settings.
#include <string>
#include <vector>

struct SettingData {
  enum class SettingType { Toggle = 0, Slider = 1, Dropdown = 2 };
  std::string playerPrefsKey;
  SettingType settingType = SettingType::Toggle;
  bool toggleBool = false;
  float sliderFloat = 0;
  int dropdownInt = 0;
  SettingData() = default;
  SettingData(std::string key, SettingType type, bool b, float f, int i)
      : playerPrefsKey(std::move(key)), settingType(type), toggleBool(b), sliderFloat(f), dropdownInt(i) {}
};

struct GlobalSettings {
  bool m_overrideDefaultSettings = true;
  std::vector<SettingData> m_graphicsSettings;
  std::vector<SettingData> m_displaySettings;
  std::vector<SettingData> m_audioSettings;
  std::vector<SettingData> m_controlsSettings;
  std::vector<SettingData> m_otherSettings;

  // Graphics entry of the character outlines.
  static constexpr int kOutlinesIndex = 9;

  static GlobalSettings DesktopRecommended();
};
