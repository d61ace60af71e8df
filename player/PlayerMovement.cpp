/*
 * Loads a private copy of the input asset, checks it against a table of action names and resolves
 * a reference to each action. When loading or the check fails, the engine is asked to quit and an
 * asset built from the same table, with no bindings, takes its place, so the accessors work either
 * way. A new action therefore needs an entry in the table as well as its member, accessor and
 * initialiser.
 */
#include "player/PlayerMovement.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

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

namespace {

struct ActionSpec {
  const char* name;
  const char* type;
};

// Every action the readers look up, with the type the map gives it.
constexpr ActionSpec kActions[] = {
    {"Move", "Value"}, {"Look", "Value"}, {"LookMobile", "Value"}, {"Pause", "Button"}, {"Attack", "Button"},
    {"Interaction", "Button"}, {"NPC Vision", "Button"}, {"Run", "Button"}, {"Inventory1Slot", "Button"},
    {"Inventory2Slot", "Button"}, {"Inventory3Slot", "Button"}, {"Inventory4Slot", "Button"}, {"Screenshot", "Button"},
    {"Inventory1SlotDrop", "Button"}, {"Inventory2SlotDrop", "Button"}, {"Inventory3SlotDrop", "Button"},
    {"Inventory4SlotDrop", "Button"}, {"Phone", "Button"}, {"HideCanvas", "Button"}, {"PhonePhoto", "Button"},
    {"ClosePhone", "Button"}, {"PhoneCamPersp", "Button"}, {"PhoneCamChangeEmote", "Button"},
    {"ChangeWeaponMouseWheelUp", "Value"}, {"ChangeWeaponMouseWheelDown", "Value"}, {"ToggleObjectiveList", "Button"},
    {"DropItem", "Button"}, {"GiggleLaugh", "Button"}, {"CommandLine", "Button"}, {"Enter", "Button"},
    {"OpenCameraStandalone", "Button"}, {"TakeOffGloves", "Button"}, {"ThrowItem", "Button"}, {"Crouch", "Button"},
};

// Why the asset cannot serve as the map, or empty when it can.
std::string whatIsMissing(const hv::InputActionAsset& asset) {
  hv::InputActionMap* map = asset.findActionMap(PlayerMovement::kMapName);
  if (!map) return "it has no action map \"" + PlayerMovement::kMapName + "\"";
  // Stops at the first absent action, so an asset lacking several reports them one at a time, in
  // table order.
  for (const auto& a : kActions)
    if (!map->findAction(a.name)) return "its map has no action \"" + std::string(a.name) + "\"";
  return {};
}

// The same actions bound to nothing: the readers keep working through the frame in which the
// game stops, and no key does anything.
std::unique_ptr<hv::InputActionAsset> unboundStandIn() {
  nlohmann::json actions = nlohmann::json::array();
  for (const auto& a : kActions) actions.push_back({{"name", a.name}, {"type", a.type}});
  // The explicit array call keeps "maps" a list, here with a single map in it.
  nlohmann::json j = {{"name", PlayerMovement::kAssetPath},
                      {"maps", nlohmann::json::array({{{"name", PlayerMovement::kMapName}, {"actions", actions}}})}};
  return hv::InputActionAsset::fromJson(j);
}

}  // namespace

PlayerMovement::PlayerMovement(hv::Engine& engine) : asset_(hv::InputActionAsset::load(engine, kAssetPath)) {
  // A failed load and a refused asset both end with asset_ null, so the block after this one
  // handles the two alike.
  if (asset_) {
    if (std::string missing = whatIsMissing(*asset_); !missing.empty()) {
      engine.resources().refuse(kAssetPath, "input map: " + missing);
      asset_.reset();
    }
  }
  if (!asset_) {
    // Without its keys the game cannot be played: it stops at the end of this frame, with the
    // reason already logged against the file.
    if (!engine.quitRequested())
      hv::Log::error("the game stops: the input map \"{}\" ({}) is needed to play", kAssetPath, engine.resources().fileOf(kAssetPath));
    // Asked for on every failure, while the message above is left out once a quit is pending:
    // several readers build their own copy, and each would otherwise repeat it.
    engine.quit();
    asset_ = unboundStandIn();
  }
  // The actions refer into the map inside asset_, so asset_ must have its final value by now and
  // must not be replaced afterwards.
  actions_ = std::make_unique<PlayerMovementMapActions>(asset_->actionMap(kMapName));
}

// Members go in reverse order of declaration: actions_ first, then the asset its references point
// into.
PlayerMovement::~PlayerMovement() = default;
