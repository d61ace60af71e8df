#pragma once
// Everything the player object needs to use the world: the interaction component, the hand
// models of every tool of the tool list, the item list and the audio source the player's own
// sounds play on. For whoever builds the player.
namespace hv {
class GameObject;
}
class InteractionScript;

// Adds the components to `player` inside one awake batch; with `rightHand` the hand models are
// made under it at once (else later through WeaponEquipScript::CopyPrefabs). A missing tool
// list is logged and leaves the slots usable with no hand models.
InteractionScript* InstallPlayerHands(hv::GameObject& player, hv::GameObject* rightHand = nullptr);
