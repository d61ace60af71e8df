#pragma once
// The HUD tab of the five tool slots: it slides open and closed with the device's own clips,
// offers the bag slots only while the bag is worn and shows the hands slot only while it holds
// a big tool. Each frame it shows the player's slots as they are: each slot's icon, the active
// slot's outline white and the others' black.
#include <array>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class ClipPlayer;
class CanvasGroup;
class Image;
class Selectable;
}  // namespace hv
class InteractionScript;

class ToolInventoryManager : public hv::Component {
 public:
  hv::Ref<hv::ClipPlayer> invTabAnimation;
  hv::Ref<hv::CanvasGroup> fifthSlotCG;
  std::vector<hv::Ref<hv::GameObject>> slotNumbers;
  hv::Ref<hv::Selectable> slotThreeButton;
  hv::Ref<hv::Selectable> slotFourButton;
  std::string handheldOpenState = "NewInventoryOpen";
  std::string desktopOpenState = "NewInventoryOpenDesktop";
  std::string handheldCloseState = "NewInventoryClose";
  std::string desktopCloseState = "NewInventoryCloseDesktop";
  bool openState = false;
  // The slots whose pictures this tab shows, and one picture and one outline per slot.
  hv::Ref<InteractionScript> hands;
  std::array<hv::Ref<hv::Image>, 5> slotPictures;
  std::array<hv::Ref<hv::Image>, 5> slotOutlines;
  // The bag slots look out of reach while the bag is not worn.
  static constexpr float kUnusableSlotAlpha = 0.35f;

  void start() override;
  void lateUpdate() override;

  const std::string& OpenAnimState() const;
  const std::string& CloseAnimState() const;
  void SetSlotVisibility(bool state);
  void ToggleSlotVisibility() { SetSlotVisibility(!openState); }
  void OnBagWorn(bool state);
  void SetFifthSlotVisibility(bool state);

 private:
  bool handheld() const;
};
