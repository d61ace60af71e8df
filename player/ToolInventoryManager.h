#pragma once
// The HUD tab of the five tool slots: it slides open and closed with the device's own clips,
// offers the bag slots only while the bag is worn and shows the hands slot only while it holds
// a big tool.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace hv {
class ClipPlayer;
class CanvasGroup;
class Selectable;
}  // namespace hv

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

  void start() override;

  const std::string& OpenAnimState() const;
  const std::string& CloseAnimState() const;
  void SetSlotVisibility(bool state);
  void ToggleSlotVisibility() { SetSlotVisibility(!openState); }
  void OnBagWorn(bool state);
  void SetFifthSlotVisibility(bool state);

 private:
  bool handheld() const;
};
