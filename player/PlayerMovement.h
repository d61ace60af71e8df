#pragma once
// The game's one input-action set. Every reader (controller, interaction, pause menu, phone,
// camera inputs, the opening's menu, the café waitress, the look pad) builds its own copy on
// creation and enables it while it is enabled; copies share nothing, so switching one reader
// off silences only that reader's keys.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/input/InputAction.h"
#include "platform/input/InputActionAsset.h"

namespace hv {
class Engine;
}

class PlayerMovement {
 public:
  static inline const std::string kAssetPath = "PlayerMovementMap";
  static inline const std::string kMapName = "PlayerMovementMap";

  // One reference per action of the map, resolved once so a renamed action is found at
  // construction rather than at the first key press.
  class PlayerMovementMapActions {
   public:
    explicit PlayerMovementMapActions(hv::InputActionMap& map);

    hv::InputActionMap& Get() const { return map_; }
    hv::InputAction& Move() const { return move_; }
    hv::InputAction& Look() const { return look_; }
    hv::InputAction& LookMobile() const { return lookMobile_; }
    hv::InputAction& Pause() const { return pause_; }
    hv::InputAction& Attack() const { return attack_; }
    hv::InputAction& Interaction() const { return interaction_; }
    hv::InputAction& NPCVision() const { return npcVision_; }
    hv::InputAction& Run() const { return run_; }
    hv::InputAction& Inventory1Slot() const { return inventory1Slot_; }
    hv::InputAction& Inventory2Slot() const { return inventory2Slot_; }
    hv::InputAction& Inventory3Slot() const { return inventory3Slot_; }
    hv::InputAction& Inventory4Slot() const { return inventory4Slot_; }
    hv::InputAction& Screenshot() const { return screenshot_; }
    hv::InputAction& Inventory1SlotDrop() const { return inventory1SlotDrop_; }
    hv::InputAction& Inventory2SlotDrop() const { return inventory2SlotDrop_; }
    hv::InputAction& Inventory3SlotDrop() const { return inventory3SlotDrop_; }
    hv::InputAction& Inventory4SlotDrop() const { return inventory4SlotDrop_; }
    hv::InputAction& Phone() const { return phone_; }
    hv::InputAction& HideCanvas() const { return hideCanvas_; }
    hv::InputAction& PhonePhoto() const { return phonePhoto_; }
    hv::InputAction& ClosePhone() const { return closePhone_; }
    hv::InputAction& PhoneCamPersp() const { return phoneCamPersp_; }
    hv::InputAction& PhoneCamChangeEmote() const { return phoneCamChangeEmote_; }
    hv::InputAction& ChangeWeaponMouseWheelUp() const { return changeWeaponMouseWheelUp_; }
    hv::InputAction& ChangeWeaponMouseWheelDown() const { return changeWeaponMouseWheelDown_; }
    hv::InputAction& ToggleObjectiveList() const { return toggleObjectiveList_; }
    hv::InputAction& DropItem() const { return dropItem_; }
    hv::InputAction& GiggleLaugh() const { return giggleLaugh_; }
    hv::InputAction& CommandLine() const { return commandLine_; }
    hv::InputAction& Enter() const { return enter_; }
    hv::InputAction& OpenCameraStandalone() const { return openCameraStandalone_; }
    hv::InputAction& TakeOffGloves() const { return takeOffGloves_; }
    hv::InputAction& ThrowItem() const { return throwItem_; }
    hv::InputAction& Crouch() const { return crouch_; }

   private:
    hv::InputActionMap& map_;
    hv::InputAction& move_;
    hv::InputAction& look_;
    hv::InputAction& lookMobile_;
    hv::InputAction& pause_;
    hv::InputAction& attack_;
    hv::InputAction& interaction_;
    hv::InputAction& npcVision_;
    hv::InputAction& run_;
    hv::InputAction& inventory1Slot_;
    hv::InputAction& inventory2Slot_;
    hv::InputAction& inventory3Slot_;
    hv::InputAction& inventory4Slot_;
    hv::InputAction& screenshot_;
    hv::InputAction& inventory1SlotDrop_;
    hv::InputAction& inventory2SlotDrop_;
    hv::InputAction& inventory3SlotDrop_;
    hv::InputAction& inventory4SlotDrop_;
    hv::InputAction& phone_;
    hv::InputAction& hideCanvas_;
    hv::InputAction& phonePhoto_;
    hv::InputAction& closePhone_;
    hv::InputAction& phoneCamPersp_;
    hv::InputAction& phoneCamChangeEmote_;
    hv::InputAction& changeWeaponMouseWheelUp_;
    hv::InputAction& changeWeaponMouseWheelDown_;
    hv::InputAction& toggleObjectiveList_;
    hv::InputAction& dropItem_;
    hv::InputAction& giggleLaugh_;
    hv::InputAction& commandLine_;
    hv::InputAction& enter_;
    hv::InputAction& openCameraStandalone_;
    hv::InputAction& takeOffGloves_;
    hv::InputAction& throwItem_;
    hv::InputAction& crouch_;
  };

  // A fresh copy of the map, disabled. When the asset cannot be read or lacks the map or one of
  // its actions, the error names the file and the game is asked to stop: a reader without its
  // keys is broken content, not something to limp on with. The copy is then bound to nothing.
  explicit PlayerMovement(hv::Engine& engine);
  ~PlayerMovement();
  PlayerMovement(const PlayerMovement&) = delete;
  PlayerMovement& operator=(const PlayerMovement&) = delete;

  void Enable() { asset_->enable(); }
  void Disable() { asset_->disable(); }
  bool enabled() const { return asset_->enabled(); }

  const PlayerMovementMapActions& PlayerMovementMap() const { return *actions_; }
  hv::InputActionAsset& asset() const { return *asset_; }

 private:
  std::unique_ptr<hv::InputActionAsset> asset_;
  std::unique_ptr<PlayerMovementMapActions> actions_;
};
