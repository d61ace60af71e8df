#include "crime/LockerHidingSpot.h"

#include "crime/CorpsePropertiesScript.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "player/InteractionScript.h"

bool LockerHidingSpot::TryToHideBody() {
  InteractionScript* hands = PullingHands();
  // One body per locker, however large a capacity the scene gives it: a second one would take
  // the first one's place and leave it lost inside.
  if (!hands || !CanHideABody() || hiddenCorpse.alive()) return false;
  hv::GameObject* body = hands->GetPulledCorpse();
  if (!body || !hands->HideCorpseInLocker(lockerID)) return false;
  corpseCount++;
  hiddenCorpse = body->ref();
  ShowHandle();
  return true;
}

void LockerHidingSpot::ShowHandle() {
  if (hv::GameObject* h = handle.live()) h->setActive(HoldsABody());
}

void LockerHidingSpot::RemoveBodyFromLocker() {
  hv::GameObject* body = hiddenCorpse.live();
  corpseCount = 0;
  hiddenCorpse.reset();
  ShowHandle();
  if (!body) return;
  // Out of the locker the body lies anywhere: a save of it then must not put it back in here.
  if (auto* record = body->getComponent<CorpsePropertiesScript>()) record->lockerStruct = {};
  body->setActive(true);
  if (InteractionScript* hands = InteractionScript::Singleton(engine())) hands->PullCorpseRemotely(body);
}

void LockerHidingSpot::SetBodyManually(hv::GameObject& body) {
  if (hiddenCorpse.alive()) {
    hv::Log::warning("locker {} already holds a body; a second saved body for it is left lying", lockerID);
    body.setActive(true);
    if (auto* record = body.getComponent<CorpsePropertiesScript>()) record->lockerStruct = {};
    return;
  }
  hiddenCorpse = body.ref();
  corpseCount++;
  body.setActive(false);
  ShowHandle();
}
