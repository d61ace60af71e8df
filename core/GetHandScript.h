#pragma once
// On a character model: its right hand (where tools in hand hang), its gloves and the materials
// that show blood. Models prepared by hand carry it with every field set; any other model gets
// one added and filled from its bones and renderers.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class GameObject;
class Material;
class MeshRenderer;
class SkinnedMeshRenderer;
class Transform;
}  // namespace hv

class GetHandScript : public hv::Component {
 public:
  static inline const std::string kGlovesPrefab = "Props/GlovesPrefab";
  static inline const std::string kCensorSkirt = "Props/CensorSkirt";

  hv::Ref<hv::GameObject> hand;
  hv::Ref<hv::GameObject> glovesModel;
  bool doesSupportBloodSplatter = false;
  std::vector<std::shared_ptr<hv::Material>> bloodsplatterablemats;
  hv::Ref<hv::SkinnedMeshRenderer> bodyRenderer, faceRenderer, hairRenderer;
  std::vector<std::shared_ptr<hv::Material>> outlineableBloodSplatterableMaterials;
  std::vector<std::shared_ptr<hv::Material>> outlineableNotBloodSplatterableMaterials;

  bool WearGloves();
  bool HideGloves();
  void CreateGloves();
  // Fills the component for a model that was not prepared with it; `shader` replaces the
  // materials' shaders when not empty.
  void InitForNewCharacters(const std::string& shader);
  static std::shared_ptr<hv::Material> CreateMaterialCopy(const hv::Material& material, const std::string& shaderOverwrite);
  std::vector<hv::MeshRenderer*> GetObjectsWithRenderers();
  // The skirt merged onto the bones of the target's "Root"; false when a part is missing.
  static bool CreateCensorshipSkirt(hv::GameObject* target);

 private:
  bool SetGloves(bool on);
};
