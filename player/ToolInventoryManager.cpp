/*
 * Drives the tool slot tab from two sides. Calls from outside play the open and close clips and
 * switch the bag buttons and the fifth slot, while lateUpdate copies icons and outlines from the
 * hands component on each frame, so a slot change needs no notification here.
 */
#include "player/ToolInventoryManager.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "player/InteractionScript.h"

bool ToolInventoryManager::handheld() const { return engine().environment().deviceClass == hv::DeviceClass::Handheld; }

const std::string& ToolInventoryManager::OpenAnimState() const { return handheld() ? handheldOpenState : desktopOpenState; }

const std::string& ToolInventoryManager::CloseAnimState() const { return handheld() ? handheldCloseState : desktopCloseState; }

void ToolInventoryManager::start() {
  // Phones pick slots by touch; every other device shows the number keys.
  for (auto& label : slotNumbers)
    if (auto* g = label.live()) g->setActive(!handheld());
  // Matches openState, which starts out false.
  if (auto* clips = invTabAnimation.live()) clips->play(CloseAnimState());
}

void ToolInventoryManager::SetSlotVisibility(bool state) {
  if (auto* clips = invTabAnimation.live()) clips->play(state ? OpenAnimState() : CloseAnimState());
  // Recorded even when no clip player is live, so ToggleSlotVisibility keeps alternating.
  openState = state;
}

void ToolInventoryManager::OnBagWorn(bool state) {
  if (auto* b = slotThreeButton.live()) b->setInteractable(state);
  if (auto* b = slotFourButton.live()) b->setInteractable(state);
}

void ToolInventoryManager::SetFifthSlotVisibility(bool state) {
  if (auto* cg = fifthSlotCG.live()) cg->setVisible(state);
}

void ToolInventoryManager::lateUpdate() {
  InteractionScript* h = hands.live();
  if (!h) return;
  for (int i = 0; i < InteractionScript::kSlotCount; ++i) {
    const Slot& slot = h->slots[static_cast<std::size_t>(i)];
    // The first two slots and the hands slot need no bag; the others do.
    const bool usable = i < 2 || i == InteractionScript::kHandsSlot || h->wearingBag;
    if (hv::Image* picture = slotPictures[static_cast<std::size_t>(i)].live()) {
      // An empty slot shows only its frame.
      picture->sprite = slot.tool ? (slot.slotPicture.empty() ? slot.tool->toolLogo : slot.slotPicture) : std::string();
      picture->color.a = slot.tool ? 1.0f : 0.0f;
    }
    if (hv::Image* outline = slotOutlines[static_cast<std::size_t>(i)].live()) {
      outline->color = slot.slotOutlineWhite ? hv::Color::white() : hv::Color{0, 0, 0, 1};
      // Has to follow the colour assignment, which replaces the alpha too; without the bag the
      // outline ends at 0.35.
      if (!usable) outline->color.a = kUnusableSlotAlpha;
    }
  }
}
