/*
 * Keeps the scene's look in an engine system that of() creates on its first call and returns
 * afterwards, with the constructor and sceneUnloading both going through reset().
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Engine.h"

namespace hv {

RenderSettings::RenderSettings(Engine& e) : System(e) { reset(); }

RenderSettings& RenderSettings::of(Engine& e) {
  if (auto* s = e.system<RenderSettings>()) return *s;
  return *e.addSystem<RenderSettings>(900);
}

std::shared_ptr<Material> RenderSettings::makeSkybox(Color top, Color horizon, Color bottom, std::string name) {
  auto m = Material::create("Skybox", Color::white(), std::move(name));
  m->setColor("_TopColor", top);
  m->setColor("_HorizonColor", horizon);
  m->setColor("_BottomColor", bottom);
  return m;
}

std::shared_ptr<Material> RenderSettings::daySkybox() {
  return makeSkybox({0.30f, 0.52f, 0.90f}, {0.78f, 0.86f, 0.95f}, {0.42f, 0.40f, 0.38f}, "DaySkybox");
}

std::shared_ptr<Material> RenderSettings::nightSkybox() {
  return makeSkybox({0.01f, 0.02f, 0.07f}, {0.07f, 0.09f, 0.18f}, {0.03f, 0.03f, 0.04f}, "NightSkybox");
}

void RenderSettings::reset() {
  ambientLight = {0.42f, 0.45f, 0.52f, 1.0f};
  ambientIntensity = 1.0f;
  // A new material each time, so changes made to the previous sky do not carry over.
  skybox = daySkybox();
  fog = false;
  fogColor = {0.6f, 0.65f, 0.7f, 1.0f};
  fogDensity = 0.01f;
}

void RenderSettings::sceneUnloading(Scene& s) {
  // A scene other than the active one leaves the look alone when it unloads.
  if (&s == &engine().activeScene()) reset();
}

}  // namespace hv
