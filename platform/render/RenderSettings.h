#pragma once
// The active scene's look: ambient light, the skybox (a material with the "Skybox" shader; the
// home swaps a day and a night one) and fog. Scene builders set it; it returns to the defaults
// when the active scene is unloaded.
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/render/Material.h"

namespace hv {

enum class FogMode { Linear, Exponential };

class RenderSettings : public System {
 public:
  explicit RenderSettings(Engine& e);
  // The engine's settings, made on first use.
  static RenderSettings& of(Engine& e);

  Color ambientLight{0.42f, 0.45f, 0.52f, 1.0f};
  float ambientIntensity = 1.0f;
  // Null clears to the camera's background colour even with Skybox clear flags.
  std::shared_ptr<Material> skybox;
  bool fog = false;
  FogMode fogMode = FogMode::Exponential;
  Color fogColor{0.6f, 0.65f, 0.7f, 1.0f};
  float fogDensity = 0.01f;
  float fogStartDistance = 20.0f;
  float fogEndDistance = 300.0f;

  // A sky material with a gradient from the horizon up (day: light blue, night: dark blue).
  static std::shared_ptr<Material> makeSkybox(Color top, Color horizon, Color bottom, std::string name = "Skybox");
  static std::shared_ptr<Material> daySkybox();
  static std::shared_ptr<Material> nightSkybox();

  void reset();
  void sceneUnloading(Scene& s) override;
};

}  // namespace hv
