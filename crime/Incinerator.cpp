/*
 * Keeps a record of each body put in, then on activation reports the recorded victims as dead and
 * empties the store. Setting isActive also closes CanHideABody, so nothing can be added by hand
 * afterwards.
 */
#include "crime/Incinerator.h"

#include "core/GameScript.h"
#include "platform/core/GameObject.h"
#include "player/InteractionScript.h"

bool Incinerator::TryToHideBody() {
  InteractionScript* hands = PullingHands();
  if (!hands || !CanHideABody()) return false;
  CorpsePropertiesScript* body = hands->GetCurrentPulledCorpse();
  // Copied while the body is still in the hand, but stored only once HideCorpse has succeeded.
  const HiddenCorpse record{body->victimName, body->bodyState};
  if (!hands->HideCorpse()) return false;
  hiddenCorpses.push_back(record);
  body->OnGettingHiddenUnreachablePlace();
  return true;
}

void Incinerator::Activate() {
  if (isActive) return;
  isActive = true;
  if (hv::GameObject* fire = onActiveObjects.live()) fire->setActive(true);
  GameScript* hub = gameCore.live();
  if (!hub) hub = GameScript::Singleton(engine());
  // An unconscious student burns as surely as a corpse: everyone inside is dead now.
  if (hub)
    for (const HiddenCorpse& body : hiddenCorpses) hub->AddNPCToDeadStudentsList(body.victimName);
  hiddenCorpses.clear();
}
