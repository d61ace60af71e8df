/*
 * Adds the hands' components to the player, fills the equip component's model list from the tool
 * list and links the components to each other. The list has to be filled before CopyPrefabs runs,
 * which is why that call comes last.
 */
#include "player/PlayerHands.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/data/Resources.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/PlayerInventory.h"
#include "player/WeaponEquipScript.h"

InteractionScript* InstallPlayerHands(hv::GameObject& player, hv::GameObject* rightHand) {
  hv::Engine& e = player.engine();
  InteractionScript* hands = nullptr;
  WeaponEquipScript* equip = nullptr;
  {
    // The braces bound the batch's life: all the linking happens inside it, and CopyPrefabs runs
    // once it has ended.
    hv::Engine::AwakeBatch batch(e);
    hands = player.addComponent<InteractionScript>();
    equip = player.addComponent<WeaponEquipScript>();
    auto* inventory = player.addComponent<PlayerInventory>();
    if (auto list = ListOfTools::load(e))
      for (const auto& t : list->tools) {
        // A model's in-hand variant wins when a template of that name exists; otherwise the plain
        // model is used.
        const std::string inHand = t->toolModel + ToolScript::kInHandSuffix;
        equip->toolModels.push_back({t, e.resources().hasTemplate(inHand) ? inHand : t->toolModel, {}});
      }
    hands->weaponEquipScript = equip->self<WeaponEquipScript>();
    hands->inv = inventory->self<PlayerInventory>();
    hv::AudioSource* voice = player.getComponent<hv::AudioSource>();
    // A source already on the player is reused with its settings untouched.
    if (!voice) {
      voice = player.addComponent<hv::AudioSource>();
      voice->playOnAwake = false;
    }
    hands->playerSource = voice->self<hv::AudioSource>();
  }
  if (rightHand) equip->CopyPrefabs(rightHand);
  return hands;
}
