/*
 * Ties a desk to its NPC through the NPC's name: the desk is named after its owner, and
 * DeskAssignTrigger() searches the scene for that name and hands the desk over.
 */
#include "core/DeskScript.h"

#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"

// Covers an owner set before awake; SetNPC() renames the desk for a later one.
void DeskScript::awake() {
  if (npc) gameObject().setName(npc->npcName + kNameSuffix);
}

void DeskScript::SetNPC(std::shared_ptr<const NPCScript> def) {
  npc = std::move(def);
  if (npc) gameObject().setName(npc->npcName + kNameSuffix);
}

void DeskScript::DeskAssignTrigger() {
  if (isAssignedToAnNPC || !npc) return;
  // Other objects share NPC names (the phone's contact rows), so the one that is an NPC counts.
  Interactable* student = nullptr;
  for (hv::GameObject* g : engine().findAllNamed(npc->npcName))
    if (auto* n = g->getComponent<Interactable>(); n && g->activeInHierarchy()) {
      student = n;
      break;
    }
  if (!student) return;
  // The flag is set only after a hand-over, so a bound desk is not given out again.
  student->GetDesk(this, &gameObject());
  isAssignedToAnNPC = true;
}

void DeskScript::MakeReachable() {
  if (gameObject().getComponent<hv::Collider>()) return;
  auto* box = gameObject().addComponent<hv::BoxCollider>();
  box->isTrigger = true;
  box->size = kReachBox;
}
