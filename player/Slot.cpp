/*
 * Keeps the contents of one tool slot; assigning from null empties only the tool, while Clear also
 * resets the marks and picture.
 */
#include "player/Slot.h"

#include "player/ToolInteractable.h"

// Null for an empty slot as well as for another tool type.
ToolRef Slot::DoesContainHandheldWeapon() const {
  return tool && tool->toolType == ToolScript::ToolType::HandHeld ? tool : nullptr;
}

void Slot::AssignValues(const ToolInteractable* toolid) { tool = toolid ? toolid->tool : nullptr; }

void Slot::Clear(const std::string& emptyPicture) {
  tool = nullptr;
  isBloody = false;
  doesHaveFingerprintsOn = false;
  slotPicture = emptyPicture;
}
