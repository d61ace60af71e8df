/*
 * Builds the recommended settings with three small helpers, each filling just the value its
 * setting type uses and leaving the other two at false or zero.
 */
#include "core/GlobalSettings.h"

GlobalSettings GlobalSettings::DesktopRecommended() {
  using T = SettingData::SettingType;
  auto toggle = [](const char* key, bool v) { return SettingData(key, T::Toggle, v, 0, 0); };
  auto slider = [](const char* key, float v) { return SettingData(key, T::Slider, false, v, 0); };
  auto dropdown = [](const char* key, int v) { return SettingData(key, T::Dropdown, false, 0, v); };
  GlobalSettings g;
  g.m_overrideDefaultSettings = true;
  // The order matters, because GlobalSettings::kOutlinesIndex finds the outlines by position.
  // "Outlines" is the tenth entry, index 9; an entry added or removed before it would make
  // AreOutlinesEnabled read another toggle.
  g.m_graphicsSettings = {toggle("RecommendedSettings", true), dropdown("Quality", 2),       slider("RenderDistance", 350),
                          dropdown("HairPhysics", 1),          toggle("PostProcessing", true), toggle("ColorGrading", true),
                          toggle("AmbientOcclusion", true),    toggle("DepthOfField", true),   toggle("MotionBlur", true),
                          toggle("Outlines", true),            dropdown("ExtraGrass", 2),      toggle("FallingLeaves", true),
                          dropdown("AntiAliasing", 1),         toggle("Bloom", true)};
  g.m_displaySettings = {toggle("FpsCounter", false), dropdown("FrameCap", 4)};
  g.m_audioSettings = {slider("MusicVolume", 1.0f), slider("EffectsVolume", 1.0f)};
  g.m_controlsSettings = {toggle("InvertX", false), toggle("InvertY", false), slider("Sensitivity", 1.0f), dropdown("SprintButton", 0)};
  return g;
}
