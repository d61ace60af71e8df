#pragma once
// One of the player's five tool slots: the tool, and whether it is bloody and carries the
// player's fingerprints. The HUD images are set by the scene.
#include <string>

#include "player/ToolScript.h"

class ToolInteractable;

struct Slot {
  ToolRef tool;
  bool isBloody = false;
  bool doesHaveFingerprintsOn = false;
  std::string slotPicture;                 // sprite the slot's image shows
  bool slotOutlineWhite = false;           // the outline is white on the active slot, else black

  bool DoesContainItem() const { return tool != nullptr; }
  ToolRef DoesContainHandheldWeapon() const;
  ToolRef ReturnSelfIfBloody() const { return tool && isBloody ? tool : nullptr; }
  bool DoesContainBloodyItem() const { return tool && isBloody; }
  bool DoesContainFingerprints() const { return tool && doesHaveFingerprintsOn; }
  bool DoesContainBloodyItemWithFingerprints() const { return tool && isBloody && doesHaveFingerprintsOn; }
  bool DoesContainMetallicItem() const { return tool && tool->canBeDetectedWithMetalDetector; }
  bool DoesContainSpecificItem(int toolID) const { return tool && tool->toolID == toolID; }

  // A lying tool's definition, or none for none.
  void AssignValues(const ToolInteractable* toolid);
  void AssignValues(ToolRef toolscr) { tool = std::move(toolscr); }
  // No tool, clean, no fingerprints, the empty picture.
  void Clear(const std::string& emptyPicture);
};
