#include "npc/Interactable.h"

void Interactable::EliminateTarget(Interactable&) {}
void Interactable::DrawKatanaAndAttack() {}
