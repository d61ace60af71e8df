/*
 * Switches gloves on and off, merges a skirt onto a model, and gives a model materials of its own.
 * Wearing and hiding both go through SetGloves, which builds the gloves when none are assigned.
 * InitForNewCharacters finds the hand, then replaces the materials of each mesh renderer with
 * copies and lists those copies for blood. Gloves and skirt are placed the same way: instantiated
 * under the character, then their "Armature" is joined to the character's "Root".
 */
#include "core/GetHandScript.h"

#include "core/StaticFunctions.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"

bool GetHandScript::SetGloves(bool on) {
  if (!glovesModel.live()) {
    hv::Log::warning("{} has no gloves assigned. Creating...", gameObject().name());
    CreateGloves();
    // CreateGloves can return without setting glovesModel, for instance when the template is not
    // there or has no "Gloves" child, so the reference is tested again.
    if (!glovesModel.live()) return false;
  }
  glovesModel->setActive(on);
  return true;
}

bool GetHandScript::WearGloves() { return SetGloves(true); }
bool GetHandScript::HideGloves() { return SetGloves(false); }

void GetHandScript::CreateGloves() {
  auto& res = engine().resources();
  if (!res.hasTemplate(kGlovesPrefab)) return;
  hv::GameObject* gloves = res.instantiate(kGlovesPrefab, &transform());
  if (!gloves) return;
  hv::Transform* armature = gloves->transform().find("Armature");
  hv::Transform* root = transform().find("Root");
  if (armature && root) StaticFunctions::InstantiateGlovesForCharacterIngame(&root->gameObject(), &armature->gameObject(), false);
  if (hv::Transform* mesh = gloves->transform().find("Gloves")) {
    // The reference is to the "Gloves" child and not to the prefab's top object, so SetGloves
    // switches that child alone. It starts hidden, and SetGloves then sets the state that was
    // asked for.
    glovesModel = mesh->gameObject().ref();
    mesh->gameObject().setActive(false);
  }
}

std::vector<hv::MeshRenderer*> GetHandScript::GetObjectsWithRenderers() { return gameObject().getComponentsInChildren<hv::MeshRenderer>(true); }

std::shared_ptr<hv::Material> GetHandScript::CreateMaterialCopy(const hv::Material& material, const std::string& shaderOverwrite) {
  auto copy = material.clone(material.name + "_copy");
  // The shader is changed first, so the cutout settings below land on the shader the copy ends up
  // with.
  if (!shaderOverwrite.empty()) copy->setShader(shaderOverwrite);
  copy->enableKeyword("_ALPHATEST_ON");
  copy->setFloat("_Surface", 0);
  copy->setFloat("_AlphaClip", 1);
  copy->setFloat("_AlphaCutoffEnable", 1);
  copy->setFloat("_AlphaCutoff", 0.5f);
  copy->setFloat("_Cutoff", 0.5f);
  copy->setOverrideTag("RenderType", "TransparentCutout");
  return copy;
}

void GetHandScript::InitForNewCharacters(const std::string& shader) {
  if (hv::Transform* h = transform().find(hv::humanoid::kRightHandPath)) hand = h->gameObject().ref();
  // Emptied first so that a second call replaces the list and does not keep materials the
  // renderers have dropped.
  bloodsplatterablemats.clear();
  for (hv::MeshRenderer* r : GetObjectsWithRenderers()) {
    std::vector<std::shared_ptr<hv::Material>> copies;
    copies.reserve(r->sharedMaterials().size());
    // An empty slot gets a copy of a default material, so the new list keeps the length and order
    // of the old one and submeshes keep their slots.
    for (auto& m : r->sharedMaterials()) copies.push_back(CreateMaterialCopy(m ? *m : hv::Material{}, shader));
    r->setSharedMaterials(copies);
    bloodsplatterablemats.insert(bloodsplatterablemats.end(), copies.begin(), copies.end());
  }
}

bool GetHandScript::CreateCensorshipSkirt(hv::GameObject* target) {
  if (!target) return false;
  auto& res = target->engine().resources();
  if (!res.hasTemplate(kCensorSkirt)) return false;
  hv::GameObject* skirt = res.instantiate(kCensorSkirt, &target->transform());
  if (!skirt) return false;
  hv::Transform* armature = skirt->transform().find("Armature");
  hv::Transform* root = target->transform().find("Root");
  if (!armature || !root) return false;
  StaticFunctions::InstantiateGlovesForCharacterIngame(&root->gameObject(), &armature->gameObject(), true);
  return true;
}
