#pragma once
// The gore setting of the game scenes: the menu stores it as the preference "Gore" (0 mild, the
// default, 1 gory); the scene reads it once and every blood texture, colour and effect it hands
// out follows it. A change in the menu shows from the next game scene on.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hv {
class Material;
}

class GoreManager : public hv::Component {
 public:
  static inline const std::string kGorePreference = "Gore";
  static inline const std::string kDirtMapProperty = "_DirtMap";
  static inline const std::string kDirtColorProperty = "_DirtColor";
  // The renderer draws the blood on a character or a weapon in this colour.
  static inline const std::string kRendererBloodColorProperty = "_BloodColor";

  static inline const char* const kBloodGeneratorGoryTemplate = "Props/BloodGeneratorGory";
  static inline const char* const kBloodGeneratorNotGoryTemplate = "Props/BloodGeneratorNotGory";
  static inline const char* const kBloodAnimGoryTemplate = "Props/BloodAnimGory";
  static inline const char* const kBloodAnimNotGoryTemplate = "Props/BloodAnimNotGory";

  static constexpr hv::Color kMildColor{0.16f, 0.05f, 0.07f, 1};
  static constexpr hv::Color kGoryColor{0.5f, 0.01f, 0.02f, 1};

  hv::Color splatterColorDesktop = kMildColor;
  std::string splatterColor = "Textures/BloodSplatterMild";
  std::string bloodGeneratorNotGory = kBloodGeneratorNotGoryTemplate;
  std::string bloodAnimNotGory = kBloodAnimNotGoryTemplate;
  hv::Color splatterColorGoryDesktop = kGoryColor;
  std::string splatterColorGory = "Textures/BloodSplatterGory";
  std::string bloodGeneratorGory = kBloodGeneratorGoryTemplate;
  std::string bloodAnimGory = kBloodAnimGoryTemplate;
  std::vector<std::shared_ptr<hv::Material>> bloodSplatterableMaterials;
  bool isInitialized = false;
  bool goreStatus = false;

  // The scene's gore manager, found again once the remembered one is gone.
  static GoreManager* Singleton(hv::Engine& e);

  // The scene reads the setting once, at its start, unless the hub has already applied it.
  void start() override;
  void onDestroy() override;

  void Init();
  void SetGoreSettings();
  void SetCharacterGoreSettings(const std::vector<std::shared_ptr<hv::Material>>& materials);
  void SetMaterialGoreSettings(hv::Material* material);
  const std::string& GetAppropriateColor(bool state) const { return state ? splatterColorGory : splatterColor; }
  hv::Color GetAppropriateColorDesktop(bool state) const { return state ? splatterColorGoryDesktop : splatterColorDesktop; }
  // The blood generator a kill attaches to its victim; none before Init.
  std::optional<std::string> GenerateBloodDependingOnGoreLevel() const;
  // The effect of a stab, whether initialised or not.
  const std::string& OnStabAnimation() const { return goreStatus ? bloodAnimGory : bloodAnimNotGory; }
};
