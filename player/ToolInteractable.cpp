#include "player/ToolInteractable.h"

#include "platform/core/Engine.h"
#include "player/InteractionServices.h"

void ToolInteractable::PickedUp(const InteractionServices& services) {
  if (tool && tool->isSyringe() && services.nurseCheck) services.nurseCheck();
  if (services.removeToolEvidence) services.removeToolEvidence(*this);
  engine().destroy(&gameObject());
}
