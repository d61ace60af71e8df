#pragma once
// The greybox layouts of the six scenes, laid out around the fixed places of FixedPlaces.h.
// Each builds its level under `parent` (null: the scene root); the parent must sit at the
// world origin unturned so the fixed places hold. Each returns the level's root object, whose
// named children are the places others hook onto (see each layout's file for the list).
#include "platform/core/Engine.h"

namespace content {

// The school's sight cover over its low hedges, which the hub switches on while the player
// crouches.
inline constexpr const char* kCrouchStructureTrigger = "CrouchStructureTrigger";

// "Game 1": the school, its grounds and the police investigation's set.
hv::GameObject* buildSchoolLevel(hv::Engine& engine, hv::Transform* parent);
// "GirlRoom": the house (bedroom, kitchen, hallway, bathroom, living room) and the basement.
hv::GameObject* buildHomeLevel(hv::Engine& engine, hv::Transform* parent);
// "TownScene": the street with the fashion store, the convenience store and the café.
hv::GameObject* buildTownLevel(hv::Engine& engine, hv::Transform* parent);
// "LibraryScene": the reading room of the opening, with the six characters' places.
hv::GameObject* buildLibraryLevel(hv::Engine& engine, hv::Transform* parent);
// "MainMenuAlt": the showcase stage behind the menu.
hv::GameObject* buildMenuLevel(hv::Engine& engine, hv::Transform* parent);
// "TownSceneCutscene": the street corner of the conversation after an ending.
hv::GameObject* buildTownCutsceneLevel(hv::Engine& engine, hv::Transform* parent);

}  // namespace content
