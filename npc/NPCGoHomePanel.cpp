/*
 * Traces a collider entering the trigger to the object that owns its rigidbody, and reports that
 * object to the hub if it is an NPC going home.
 */
#include "npc/NPCGoHomePanel.h"

#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

void NPCGoHomePanel::onTriggerEnter(hv::Collider& other) {
  GameScript* hub = GameCore.live();
  if (!hub) return;
  hv::GameObject& g = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
  // An NPC already due for destruction is skipped.
  if (!g.compareTag("NPC") || g.destroyPending()) return;
  Interactable* npc = g.getComponent<Interactable>();
  if (!npc || !npc->isGoingHome) return;
  hub->NPCGoneHome(*npc);
}
