/*
 * Counts a student into the box, from the player's hands or from a save, raising the count only
 * after the step that can refuse has succeeded.
 */
#include "crime/KidnappingBox.h"

#include "crime/CorpsePropertiesScript.h"
#include "crime/KidnappingBoxScript.h"
#include "platform/core/GameObject.h"
#include "player/InteractionScript.h"

bool KidnappingBox::TryToHideBody() {
  InteractionScript* hands = PullingHands();
  if (!hands || !CanHideABody()) return false;
  CorpsePropertiesScript* body = hands->GetCurrentPulledCorpse();
  if (!hands->HideCorpse()) return false;
  corpseCount++;
  body->OnGettingHiddenUnreachablePlace();
  return true;
}

bool KidnappingBox::SetVictimFromSave(const std::string& name) {
  auto* script = gameObject().getComponent<KidnappingBoxScript>();
  // The script's SetVictimFromSave comes last because it alone changes state; the tests before it
  // can fail without leaving a trace.
  if (name.empty() || !script || !CanHideABody() || !script->SetVictimFromSave(name)) return false;
  corpseCount++;
  return true;
}
