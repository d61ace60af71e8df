/*
 * Answers the hands' calls by passing them to the scene's interaction and dialogue singletons.
 * They are looked up on every call and only the engine is kept, so an absent one means an empty
 * answer or no action.
 */
#include "player/ScenePlayerActions.h"

#include "core/DeskScript.h"
#include "platform/core/GameObject.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "player/Gloves.h"
#include "player/InteractionScript.h"
#include "story/DialogueScript.h"
#include "npc/Interactable.h"

// Empty without hands or once the prey is no longer live, so callers must test the result before
// using it.
std::optional<hv::Vec3> ScenePlayerActions::preyPosition() {
  InteractionScript* hands = InteractionScript::Singleton(engine_);
  hv::GameObject* prey = hands ? hands->prey.live() : nullptr;
  if (!prey) return std::nullopt;
  return prey->transform().position();
}

std::optional<hv::Vec3> ScenePlayerActions::talkingTo() {
  // The hands' flag first: asked every frame, and most scenes hold no conversation at all.
  InteractionScript* hands = InteractionScript::Singleton(engine_);
  if (!hands || !hands->isTalking) return std::nullopt;
  // The flag alone is not enough: without a dialogue script or a current NPC the answer is still
  // empty.
  DialogueScript* d = DialogueScript::Singleton(engine_);
  Interactable* npc = d ? d->CurrentNpc() : nullptr;
  if (!npc) return std::nullopt;
  return npc->transform().position();
}

void ScenePlayerActions::talk(InteractableEntity& npc) {
  if (DialogueScript* d = DialogueScript::Singleton(engine_)) d->Talk(npc.transform());
}

void ScenePlayerActions::attack(InteractableEntity& npc) {
  if (InteractionScript* hands = InteractionScript::Singleton(engine_)) hands->StartAttack(npc);
}

// Judges by type alone; the tag is not looked at here.
bool ScenePlayerActions::isDesk(InteractableEntity& e) { return dynamic_cast<DeskScript*>(&e) != nullptr; }

void ScenePlayerActions::dropPulledBody() {
  if (InteractionScript* hands = InteractionScript::Singleton(engine_)) hands->DropCorpse();
}

void ScenePlayerActions::dropGlovesPickUp(const hv::Vec3& at) {
  // If the template yields no object, nothing is placed.
  if (hv::GameObject* g = engine_.resources().instantiate(Gloves::kPickUpTemplate)) g->transform().setPosition(at);
}
