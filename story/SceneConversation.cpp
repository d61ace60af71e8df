/*
 * Passes conversation calls to the scene's DialogueScript, looked up afresh on each call, and
 * falls back to null, false or doing nothing when there is none. The crime report is the
 * exception: it is also recorded here, stamped with the scene load count.
 */
#include "story/SceneConversation.h"

#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "story/DialogueScript.h"

DialogueScript* SceneConversation::dialogue() const { return DialogueScript::Singleton(engine_); }

hv::GameObject* SceneConversation::addCircleOnNpcFollow(Interactable& npc, bool isInvestigating) {
  DialogueScript* d = dialogue();
  return d ? d->AddCircleOnNpcFollow(&npc, isInvestigating) : nullptr;
}

void SceneConversation::removeCircleOnNpcFollow(Interactable& npc) {
  if (hv::GameObject* ring = npc.followCircle.live()) engine_.destroy(ring);
  // Cleared even when the ring is already gone, so the NPC keeps no stale reference.
  npc.followCircle.reset();
}

Interactable* SceneConversation::currentNpc() {
  DialogueScript* d = dialogue();
  return d ? d->CurrentNpc() : nullptr;
}

void SceneConversation::npcHasToGo(bool investigateFollow) {
  if (DialogueScript* d = dialogue()) d->NPCHasToGo(investigateFollow);
}

void SceneConversation::reportedACrimeSuccessfully() {
  if (DialogueScript* d = dialogue()) d->reportedACrimeSuccessfully = true;
  reported_ = true;
  reportedInScene_ = engine_.sceneLoadCount();
}

bool SceneConversation::hasReportedACrimeSuccessfully() {
  if (DialogueScript* d = dialogue(); d && d->reportedACrimeSuccessfully) return true;
  // A report made at load count 3 stops counting here once another load makes it 4.
  return reported_ && reportedInScene_ == engine_.sceneLoadCount();
}

bool SceneConversation::isTalking() {
  DialogueScript* d = dialogue();
  return d && d->isTalking;
}

void SceneConversation::forceStopTalk() {
  if (DialogueScript* d = dialogue()) d->ForceStopTalk();
}
