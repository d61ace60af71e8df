#pragma once
// The interaction component's hooks on the game's own components as far as they exist: the NPC
// component and the hub. Hooks already filled (by a test or a scene) are left as they are.
#include "player/InteractionServices.h"

class Interactable;

// What the interaction reads of an NPC: its id, whether it is the senpai, spooked, and whether
// the schedule entry in force forbids talking.
NpcView NpcViewOf(const Interactable& npc);

void InstallGameServices(InteractionServices& services);
