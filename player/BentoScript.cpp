/*
 * Spends the player's rat poison to spoil the lunch, then plays the poisoning animation if the
 * interaction component exists.
 */
#include "player/BentoScript.h"

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "player/InteractionScript.h"
#include "player/ItemScript.h"
#include "player/PlayerInventory.h"

bool BentoScript::ConditionToInteract() {
  if (isSpoiled) return false;
  PlayerInventory* items = PlayerInventory::Singleton(engine());
  return items && items->HasItem(ItemScript::kRatPoisonId);
}

void BentoScript::OnInteraction() {
  // Checked again at the moment of use; passing it also guarantees the inventory that the next
  // line dereferences without a test.
  if (!ConditionToInteract()) return;
  PlayerInventory::Singleton(engine())->RemoveItemByID(ItemScript::kRatPoisonId);
  isSpoiled = true;
  if (InteractionScript* hands = InteractionScript::Singleton(engine())) hands->AnimatePlayerPoisoning();
}

void BentoScript::SetTriggerInteractability(bool state) {
  if (hv::Collider* c = bentoTrigger.live()) c->setEnabled(state);
}
