/*
 * Reads the stored gore preference and turns it into blood colours on materials and a choice of
 * blood effect. Init sets the status that the later calls follow, then recolours the scene's own
 * materials; characters' materials are coloured when handed in.
 */
#include "frontend/GoreManager.h"

#include "core/SceneSingleton.h"
#include "platform/core/Engine.h"
#include "platform/data/Preferences.h"
#include "platform/render/Material.h"

GoreManager* GoreManager::Singleton(hv::Engine& e) { return SceneSingletons::of<GoreManager>(e); }

void GoreManager::start() {
  if (!isInitialized) Init();
}

// Takes this object out of the singleton registry so that a later lookup does not return a
// destroyed manager.
void GoreManager::onDestroy() { SceneSingletons::forget(engine(), this); }

void GoreManager::Init() {
  goreStatus = engine().preferences().getInt(kGorePreference, 0) != 0;
  // Set before SetGoreSettings, which returns without touching a material while this is false.
  isInitialized = true;
  SetGoreSettings();
}

void GoreManager::SetGoreSettings() {
  if (!isInitialized) return;
  for (const auto& m : bloodSplatterableMaterials) SetMaterialGoreSettings(m.get());
}

void GoreManager::SetCharacterGoreSettings(const std::vector<std::shared_ptr<hv::Material>>& materials) {
  for (const auto& m : materials) SetMaterialGoreSettings(m.get());
}

void GoreManager::SetMaterialGoreSettings(hv::Material* material) {
  if (!material) return;
  // The material keeps no textures by property, so the map goes in as a tag the renderer may
  // pick up; the colour is what shows.
  material->setOverrideTag(kDirtMapProperty, GetAppropriateColor(goreStatus));
  const hv::Color c = GetAppropriateColorDesktop(goreStatus);
  material->setColor(kDirtColorProperty, c);
  material->setColor(kRendererBloodColorProperty, c);
}

std::optional<std::string> GoreManager::GenerateBloodDependingOnGoreLevel() const {
  if (!isInitialized) return std::nullopt;
  return goreStatus ? bloodGeneratorGory : bloodGeneratorNotGory;
}
