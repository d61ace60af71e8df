#include "player/PlayerMovement.h"

#include "platform/core/Engine.h"

using hv::InputActionMap;

PlayerMovement::PlayerMovementMapActions::PlayerMovementMapActions(InputActionMap& map)
    : map_(map),
      move_(map.action("Move")),
      look_(map.action("Look")),
      lookMobile_(map.action("LookMobile")),
      pause_(map.action("Pause")),
      attack_(map.action("Attack")),
      interaction_(map.action("Interaction")),
      npcVision_(map.action("NPC Vision")),
      run_(map.action("Run")),
      inventory1Slot_(map.action("Inventory1Slot")),
      inventory2Slot_(map.action("Inventory2Slot")),
      inventory3Slot_(map.action("Inventory3Slot")),
      inventory4Slot_(map.action("Inventory4Slot")),
      screenshot_(map.action("Screenshot")),
      inventory1SlotDrop_(map.action("Inventory1SlotDrop")),
      inventory2SlotDrop_(map.action("Inventory2SlotDrop")),
      inventory3SlotDrop_(map.action("Inventory3SlotDrop")),
      inventory4SlotDrop_(map.action("Inventory4SlotDrop")),
      phone_(map.action("Phone")),
      hideCanvas_(map.action("HideCanvas")),
      phonePhoto_(map.action("PhonePhoto")),
      closePhone_(map.action("ClosePhone")),
      phoneCamPersp_(map.action("PhoneCamPersp")),
      phoneCamChangeEmote_(map.action("PhoneCamChangeEmote")),
      changeWeaponMouseWheelUp_(map.action("ChangeWeaponMouseWheelUp")),
      changeWeaponMouseWheelDown_(map.action("ChangeWeaponMouseWheelDown")),
      toggleObjectiveList_(map.action("ToggleObjectiveList")),
      dropItem_(map.action("DropItem")),
      giggleLaugh_(map.action("GiggleLaugh")),
      commandLine_(map.action("CommandLine")),
      enter_(map.action("Enter")),
      openCameraStandalone_(map.action("OpenCameraStandalone")),
      takeOffGloves_(map.action("TakeOffGloves")),
      throwItem_(map.action("ThrowItem")),
      crouch_(map.action("Crouch")) {}

PlayerMovement::PlayerMovement(hv::Engine& engine) : asset_(hv::InputActionAsset::load(engine, kAssetPath)) {
  if (!asset_) throw std::runtime_error("input map \"" + kAssetPath + "\" could not be read");
  actions_ = std::make_unique<PlayerMovementMapActions>(asset_->actionMap(kMapName));
}

PlayerMovement::~PlayerMovement() = default;
