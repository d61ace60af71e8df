#pragma once
// The tool models in the player's right hand: one model per tool id, made once under the hand
// bone, all hidden but the one of the active slot.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "player/ToolScript.h"

// One entry of a hand-model list.
struct ToolInformation {
  ToolRef toolScript;
  std::string model;  // template path of the model held in the hand
  hv::Vec3 position{};
};

struct InstantiatedModelsInfo {
  hv::Ref<hv::GameObject> toolObject;
  std::shared_ptr<ToolMaterial> toolSharedMaterial;
};

class WeaponEquipScript : public hv::Component {
 public:
  static inline const std::string winterThemedWeaponsResPath = "WinterThemedWeapons";

  hv::Ref<hv::GameObject> hand;
  std::array<InstantiatedModelsInfo, ToolScript::kMaxToolId> instantiatedModels;
  int currentEquippedToolID = -1;
  hv::Ref<hv::GameObject> currentEquippedTool;
  bool allToolsInstantiated = false;
  std::vector<ToolInformation> toolModels;
  // The winter set, made after the normal list on New Year so it takes the same ids' places.
  std::vector<ToolInformation> winterToolModels;

  // Makes every hand model under `parent` (the right-hand bone), hidden; then equipping works.
  void CopyPrefabs(hv::GameObject* parent);
  // Hides every model; then shows the tool's model (active = state) when it exists.
  void EquipTool(const ToolScript* tool, bool state);
  void DisableEverything();
  // Blood on the model's material: 0.5 bloody, 0 washed. Nothing for none or without a material.
  void SetBloodLevel(const ToolScript* tool, bool isWashed);
  hv::GameObject* GetEquippedTool() const { return currentEquippedTool.live(); }
  // Poses the shown model, only when it is the tool the caller means.
  void SetCurrentToolTransformValues(const hv::Vec3& locPos, const hv::Quat& locRot, int checkToolID);

  static constexpr float kBloodyDirtiness = 0.5f;

 private:
  void makeModels(const std::vector<ToolInformation>& list, hv::GameObject& parent);
};
