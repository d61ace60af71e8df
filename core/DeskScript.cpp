#include "core/DeskScript.h"

#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

void DeskScript::awake() {
  if (npc) gameObject().setName(npc->npcName + kNameSuffix);
}

void DeskScript::SetNPC(std::shared_ptr<const NPCScript> def) {
  npc = std::move(def);
  if (npc) gameObject().setName(npc->npcName + kNameSuffix);
}

void DeskScript::DeskAssignTrigger() {
  if (isAssignedToAnNPC || !npc) return;
  hv::GameObject* owner = engine().find(npc->npcName);
  Interactable* student = owner ? owner->getComponent<Interactable>() : nullptr;
  if (!student) return;
  student->GetDesk(this, &gameObject());
  isAssignedToAnNPC = true;
}
