#include "player/ToolInventoryManager.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Selectable.h"

bool ToolInventoryManager::handheld() const { return engine().environment().deviceClass == hv::DeviceClass::Handheld; }

const std::string& ToolInventoryManager::OpenAnimState() const { return handheld() ? handheldOpenState : desktopOpenState; }

const std::string& ToolInventoryManager::CloseAnimState() const { return handheld() ? handheldCloseState : desktopCloseState; }

void ToolInventoryManager::start() {
  // Phones pick slots by touch; every other device shows the number keys.
  for (auto& label : slotNumbers)
    if (auto* g = label.live()) g->setActive(!handheld());
  if (auto* clips = invTabAnimation.live()) clips->play(CloseAnimState());
}

void ToolInventoryManager::SetSlotVisibility(bool state) {
  if (auto* clips = invTabAnimation.live()) clips->play(state ? OpenAnimState() : CloseAnimState());
  openState = state;
}

void ToolInventoryManager::OnBagWorn(bool state) {
  if (auto* b = slotThreeButton.live()) b->setInteractable(state);
  if (auto* b = slotFourButton.live()) b->setInteractable(state);
}

void ToolInventoryManager::SetFifthSlotVisibility(bool state) {
  if (auto* cg = fifthSlotCG.live()) cg->setVisible(state);
}
