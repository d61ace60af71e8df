#include "core/GameScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"

// The endings turn the live NPC into a body. Until the body hand-over exists they only record
// a death and take the NPC out of the world.
namespace {
void leaveTheLiving(Interactable& npc, bool death) {
  if (death) {
    npc.isDead = true;
    if (auto* hub = npc.GameCore.live()) hub->NPCDied(npc);
  }
  npc.engine().destroy(&npc.gameObject());
}
}  // namespace

void Interactable::Die() { leaveTheLiving(*this, true); }
void Interactable::Poisoned() { leaveTheLiving(*this, true); }
void Interactable::BurnDown() { leaveTheLiving(*this, true); }
void Interactable::Incapacitate() { leaveTheLiving(*this, false); }
void Interactable::Apprehended() { leaveTheLiving(*this, false); }
void Interactable::OnGettingPouredWithGasoline() {}
void Interactable::OnGettingPoisoned() {}
void Interactable::Scream() {}
void Interactable::Gasp() {}
