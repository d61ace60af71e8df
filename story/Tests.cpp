#include "story/Tests.h"

#include <algorithm>

#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "player/PlayerInventory.h"

namespace {
bool holds(const PlayerInventory* inv, const ItemRef& item) {
  return inv && item && std::find(inv->items.begin(), inv->items.end(), item) != inv->items.end();
}
}  // namespace

PlayerInventory* Tests::inventory() {
  if (!playerInv.live())
    if (PlayerInventory* inv = PlayerInventory::Singleton(engine())) playerInv = inv->self<PlayerInventory>();
  return playerInv.live();
}

void Tests::OnInteraction() {
  PlayerInventory* inv = inventory();
  if (!inv) return;
  if (holds(inv, rewrittenTest))
    PutTestsBack();
  else if (!holds(inv, initialTests))
    StealTests();
}

void Tests::PutTestsBack() {
  areRewrittenTestsOnTheTable = true;
  CheckIfTeacherIsNearby();
  if (hv::GameObject* m = model.live()) m->setActive(true);
  if (PlayerInventory* inv = inventory()) inv->RemoveItem(rewrittenTest);
  // Back on the table for good: the stack is no longer offered to the hands.
  gameObject().setTag(kUntaggedTag);
}

void Tests::StealTests() {
  CheckIfTeacherIsNearby();
  if (hv::GameObject* m = model.live()) m->setActive(false);
  if (PlayerInventory* inv = inventory()) inv->AddItem(initialTests);
}

bool Tests::CheckIfTeacherIsNearby() {
  if (!teacherLookedUp_) {
    teacherLookedUp_ = true;
    if (hv::GameObject* g = engine().find(kTeacherName)) {
      teacherGO = g->ref();
      if (auto* npc = g->getComponent<Interactable>()) teacher = npc->self<Interactable>();
    }
  }
  // Kept from the first look: once she is dead (or her object gone) there is no one to notice.
  Interactable* t = teacher.live();
  if (!t || t->isDead) return false;
  if ((t->transform().position() - transform().position()).length() >= kTeacherNoticeDistance) return false;
  t->startRoutine(t->OnPlayerArmed());
  return true;
}
