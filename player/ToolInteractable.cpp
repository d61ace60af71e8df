/*
 * Finishes a pickup; the syringe check and evidence removal run while the object still exists.
 */
#include "player/ToolInteractable.h"

#include "platform/core/Engine.h"
#include "core/GameServices.h"

void ToolInteractable::PickedUp() {
  GameServices& services = GameServices::of(engine());
  if (tool && tool->isSyringe()) services.actions->nurseCheck();
  services.evidence->removeToolEvidence(*this);
  engine().destroy(&gameObject());
}
