/*
 * Builds the hand models up front and then equips by switching them on and off. CopyPrefabs must
 * run first: until it sets allToolsInstantiated, EquipTool does nothing. The tool id is the index
 * into instantiatedModels, which ties a definition to its model and material in equipping and in
 * blood changes.
 */
#include "player/WeaponEquipScript.h"

#include "core/StaticFunctions.h"
#include "crime/MopScript.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "platform/physics/Collider.h"
#include "player/InteractionScript.h"

void WeaponEquipScript::makeModels(const std::vector<ToolInformation>& list, hv::GameObject& parent) {
  hv::Engine& e = engine();
  InteractionScript* hands = gameObject().getComponent<InteractionScript>();
  for (const auto& info : list) {
    if (!info.toolScript) continue;
    int id = info.toolScript->toolID;
    // The id indexes a fixed array of 25 places, so 24 is the last one accepted and 25 is skipped.
    if (id < 0 || id >= ToolScript::kMaxToolId) continue;
    hv::GameObject* model = nullptr;
    // A model the content has not built yet still gets its place, so equipping it works.
    if (!info.model.empty() && e.resources().hasTemplate(info.model)) model = e.resources().instantiate(info.model, &parent.transform());
    if (!model) model = e.createObject(info.toolScript->toolName, &parent.transform());
    // The model the world's copy rests on is solid; in the hand it must push nothing, its
    // holder least of all. Its triggers (the mop's head) push nothing and stay.
    for (hv::Collider* c : model->getComponentsInChildren<hv::Collider>(true))
      if (!c->isTrigger) c->setEnabled(false);
    if (info.toolScript->toolType == ToolScript::ToolType::Mop && hands)
      for (MopScript* mop : model->getComponentsInChildren<MopScript>(true)) mop->Init(*hands);
    model->setActive(false);
    auto& slot = instantiatedModels[id];
    // A later entry with the same id takes the place over, and the earlier model is destroyed so
    // that it does not linger under the hand.
    if (auto* old = slot.toolObject.live(); old && old != model) e.destroy(old);
    slot.toolObject = model->ref();
    slot.toolSharedMaterial = info.toolScript->toolMaterial;
  }
}

void WeaponEquipScript::CopyPrefabs(hv::GameObject* parent) {
  if (!parent) return;
  hand = parent->ref();
  makeModels(toolModels, *parent);
  if (StaticFunctions::IsCurrentDateTimeNewYear(engine())) makeModels(winterToolModels, *parent);
  allToolsInstantiated = true;
}

void WeaponEquipScript::DisableEverything() {
  for (auto& m : instantiatedModels)
    if (auto* g = m.toolObject.live()) g->setActive(false);
  currentEquippedToolID = -1;
  currentEquippedTool.reset();
}

void WeaponEquipScript::EquipTool(const ToolScript* tool, bool state) {
  if (!allToolsInstantiated) return;
  // Runs before the checks below, so a null tool or a bad id leaves the hand empty with no current
  // tool.
  DisableEverything();
  if (!tool || tool->toolID < 0 || tool->toolID >= ToolScript::kMaxToolId) return;
  hv::GameObject* model = instantiatedModels[tool->toolID].toolObject.live();
  if (!model) return;
  model->setActive(state);
  // Set even when state is false: a hidden model still counts as equipped and can be posed.
  currentEquippedTool = model->ref();
  currentEquippedToolID = tool->toolID;
}

void WeaponEquipScript::SetBloodLevel(const ToolScript* tool, bool isWashed) {
  if (!tool || tool->toolID < 0 || tool->toolID >= ToolScript::kMaxToolId) return;
  auto& mat = instantiatedModels[tool->toolID].toolSharedMaterial;
  if (!mat) return;
  // Writes to the shared material, so whatever else holds the same material object sees the change
  // as well.
  mat->SetFloat(ToolScript::kDirtiness, isWashed ? 0.0f : kBloodyDirtiness);
}

void WeaponEquipScript::SetCurrentToolTransformValues(const hv::Vec3& locPos, const hv::Quat& locRot, int checkToolID) {
  hv::GameObject* model = currentEquippedTool.live();
  // A pose meant for a tool that has since been swapped out is dropped here.
  if (!model || currentEquippedToolID != checkToolID) return;
  model->transform().setLocalPosition(locPos);
  model->transform().setLocalRotation(locRot);
}
