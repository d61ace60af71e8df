#pragma once
// Quality levels 0 to 5 and the frame pacing settings. The level decides shadows, their
// resolution, distance and softness, multisampling, the level-of-detail bias and what the
// picture costs per pixel: high dynamic range, ambient occlusion and its resolution, bloom, depth
// of field and motion blur. The window reads vertical sync and the frame-rate target every frame.
#include <string>

#include "platform/core/System.h"

namespace hv {

struct QualityLevel {
  std::string name;
  bool shadows = true;
  int shadowResolution = 1024;
  float shadowDistance = 40.0f;
  int msaaSamples = 1;
  float lodBias = 1.0f;
  int anisotropy = 1;
  // Shadow map lookups per pixel: 1 (the map's own 2 x 2 filter), 4 or 9 (softer edges).
  int shadowTaps = 9;
  // Scene colour kept above 1 for bloom and the tone curve; without it the scene is drawn in 8 bits.
  bool highDynamicRange = true;
  // Ambient occlusion drawn at 1 / this of the screen's width and height; 0 leaves it out.
  int ambientOcclusionDivisor = 1;
  // Bloom, depth of field and motion blur, where the scene's profile and the pipeline ask for them.
  bool screenEffects = true;
  // The 3D scene is drawn at this share of the window's width and height and stretched to it in
  // the last pass (the interface stays sharp): a software rasteriser's cost is its pixels.
  float renderScale = 1.0f;
};

class QualitySettings : public System {
 public:
  static constexpr int kLevelCount = 6;
  explicit QualitySettings(Engine& e) : System(e) {}
  static QualitySettings& of(Engine& e);

  int level() const { return level_; }
  // Out-of-range levels are clamped into 0..5.
  void setLevel(int level);
  const QualityLevel& current() const { return levels_[level_]; }
  const QualityLevel& levelAt(int i) const;
  static const char* levelName(int i);

  // 0 off, 1 every refresh, 2 every second refresh...
  int vSyncCount() const { return vSync_; }
  void setVSyncCount(int n) { vSync_ = n < 0 ? 0 : (n > 4 ? 4 : n); }
  // -1 (or 0) runs as fast as possible; anything else is held within 15..144.
  int targetFrameRate() const { return target_; }
  void setTargetFrameRate(int fps);
  int maxQueuedFrames() const { return maxQueued_; }
  void setMaxQueuedFrames(int n) { maxQueued_ = n < 1 ? 1 : n; }
  // Shadows of the level, unless switched off as a whole.
  bool shadowsEnabled() const { return shadowsAllowed_ && current().shadows; }
  void setShadowsAllowed(bool on) { shadowsAllowed_ = on; }
  bool shadowsAllowed() const { return shadowsAllowed_; }

  bool fullScreen = false;

 private:
  int level_ = 5;
  int vSync_ = 1;
  int target_ = -1;
  int maxQueued_ = 2;
  bool shadowsAllowed_ = true;
  // A software rasteriser pays for every pixel of every pass, so the low levels are lean: 8-bit
  // colour, the occlusion at a quarter or a sixteenth of the pixels, no screen effects; the lowest
  // draws the scene at half the window's width and height, the middle one (the first with
  // shadows and effects) at three quarters.
  QualityLevel levels_[kLevelCount] = {
      {"Very Low", false, 512, 20, 1, 0.4f, 1, 1, false, 4, false, 0.5f},
      {"Low", false, 512, 25, 1, 0.6f, 1, 1, false, 2, false},
      {"Medium", true, 1024, 30, 1, 0.8f, 2, 4, true, 4, true, 0.75f},
      {"High", true, 1024, 40, 2, 1.0f, 4, 9, true, 1, true},
      {"Very High", true, 2048, 60, 4, 1.5f, 8, 9, true, 1, true},
      {"Ultra", true, 2048, 80, 4, 2.0f, 16, 9, true, 1, true}};
};

}  // namespace hv
