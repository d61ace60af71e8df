/*
 * Guards the box's single place and writes an accepted victim both here and into the handler's
 * kidnappedCharacter.
 */
#include "crime/KidnappingBoxScript.h"

#include "core/InfoHandlerScript.h"
#include "core/SceneSingleton.h"

KidnappingBoxScript* KidnappingBoxScript::Singleton(hv::Engine& e) { return SceneSingletons::of<KidnappingBoxScript>(e, true); }

void KidnappingBoxScript::onDestroy() { SceneSingletons::forget(engine(), this); }

bool KidnappingBoxScript::CanTakeVictim() const {
  if (hasSomeoneInside) return false;
  const InfoHandlerScript* handler = InfoHandlerScript::Singleton(engine());
  // Without a handler no prisoner can be on record, so the empty box alone decides.
  return !handler || handler->kidnappedCharacter.empty();
}

bool KidnappingBoxScript::SetVictim(const std::string& name) {
  if (!CanTakeVictim()) return false;
  victimName = name;
  if (InfoHandlerScript* handler = InfoHandlerScript::Singleton(engine())) handler->kidnappedCharacter = name;
  hasSomeoneInside = true;
  return true;
}

bool KidnappingBoxScript::SetVictimFromSave(const std::string& name) {
  const InfoHandlerScript* handler = InfoHandlerScript::Singleton(engine());
  // CanTakeVictim would refuse here, since kidnappedCharacter is already filled; a matching name
  // therefore goes in directly, and any other takes the usual path.
  if (!hasSomeoneInside && handler && handler->kidnappedCharacter == name) {
    victimName = name;
    hasSomeoneInside = true;
    return true;
  }
  return SetVictim(name);
}
