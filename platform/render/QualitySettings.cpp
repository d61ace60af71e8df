/*
 * Finds or creates the engine's quality settings and clamps levels and frame rates into range, so
 * level_ can index levels_ without a check.
 */
#include "platform/render/QualitySettings.h"

#include "platform/core/Engine.h"

namespace hv {

QualitySettings& QualitySettings::of(Engine& e) {
  if (auto* s = e.system<QualitySettings>()) return *s;
  return *e.addSystem<QualitySettings>(901);
}

void QualitySettings::setLevel(int level) { level_ = level < 0 ? 0 : (level >= kLevelCount ? kLevelCount - 1 : level); }

const QualityLevel& QualitySettings::levelAt(int i) const { return levels_[i < 0 ? 0 : (i >= kLevelCount ? kLevelCount - 1 : i)]; }

const char* QualitySettings::levelName(int i) {
  static const char* names[kLevelCount] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
  return names[i < 0 ? 0 : (i >= kLevelCount ? kLevelCount - 1 : i)];
}

// Zero and below are stored as -1; 10 becomes 15, 60 stays and 200 becomes 144.
void QualitySettings::setTargetFrameRate(int fps) {
  if (fps <= 0) target_ = -1;
  else target_ = fps < 15 ? 15 : (fps > 144 ? 144 : fps);
}

}  // namespace hv
