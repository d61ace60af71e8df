/*
 * Fills the interaction's empty hooks with answers from the NPC component and the hub.
 */
#include "player/InteractionGameServices.h"

#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "npc/NPCScript.h"
#include "player/InteractableEntity.h"

NpcView NpcViewOf(const Interactable& npc) {
  NpcView v;
  v.npcId = npc.npc ? npc.npc->npcID : -1;
  v.isSenpai = npc.isSenpai;
  v.isSpooked = npc.isSpooked;
  v.hasCurrentEntry = npc.activePath != nullptr;
  // The entry is read only behind the null check, so an NPC without an active path reports false
  // for both schedule fields.
  v.entryCanBeDisturbed = npc.activePath && npc.activePath->canBeDisturbed;
  return v;
}

// Each hook is tested by itself, so a partly filled set gets only its gaps filled.
void InstallGameServices(InteractionServices& s) {
  if (!s.npcOf) {
    // An NPC is offered once its component is an interactable; until then this finds none.
    s.npcOf = [](InteractableEntity& e) -> std::optional<NpcView> {
      if (auto* npc = dynamic_cast<Interactable*>(&e)) return NpcViewOf(*npc);
      return std::nullopt;
    };
  }
  if (!s.leftSchool) {
    // The hub is looked up on each call, not captured, so the hook answers false while there is no
    // hub and follows it once there is one.
    s.leftSchool = [] {
      GameScript* hub = GameScript::Singleton();
      return hub && hub->LeftSchool();
    };
  }
  if (!s.isHouseEvening) {
    s.isHouseEvening = [] {
      GameScript* hub = GameScript::Singleton();
      return hub && hub->currentGamePlace == GameScript::CurrentPlace::HouseEvening;
    };
  }
}
