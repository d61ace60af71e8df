/*
 * Enabling the component takes hold of the NPC in the current conversation, and disabling it calls
 * the NPC back and lets go. In between, update() sends that NPC to the fence once its conditions
 * hold.
 */
#include "npc/NPCLeanOnFenceScript.h"

#include "core/GameServices.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "player/LooseFence.h"

NPCScript::Gender NPCLeanOnFenceScript::NpcGender() const {
  const Interactable* npc = currentNPC.live();
  return npc && npc->npc ? npc->npc->gender : NPCScript::Gender::Female;
}

void NPCLeanOnFenceScript::onEnable() {
  signalSentToLeanOnFence = false;
  Interactable* npc = GameServices::of(engine()).conversation->currentNpc();
  currentNPC = npc ? npc->self<Interactable>() : hv::Ref<Interactable>();
  if (!npc) setEnabled(false);
}

void NPCLeanOnFenceScript::onDisable() {
  if (Interactable* npc = currentNPC.live()) npc->StopGoingToLeanOnFence();
  currentNPC.reset();
  signalSentToLeanOnFence = false;
}

void NPCLeanOnFenceScript::update() {
  if (engine().time().frameCount % kCheckEveryFrames != 0) return;
  Interactable* npc = currentNPC.live();
  if (!npc) {
    setEnabled(false);
    return;
  }
  LooseFence* fence = looseFnce.live();
  // The flag limits this to one order per enabling; onEnable() and onDisable() clear it.
  if (fence && npc->relationship == Interactable::Relationship::Positive && npc->isFollowingPlayer && !signalSentToLeanOnFence) {
    signalSentToLeanOnFence = true;
    npc->GoLeanOnFence(*fence);
  }
}
