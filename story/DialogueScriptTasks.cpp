// The tasks NPCs ask of the player and the scripted quests of the story characters: the Task and
// Help me buttons, the Accept/Deny choice and the quest items.
#include "story/DialogueScript.h"

void DialogueScript::OnTaskButtonPressed() {}

void DialogueScript::OnHelpMeButtonPressed() {}

void DialogueScript::TaskStart() {}

void DialogueScript::TaskDeny() {}

void DialogueScript::TaskButtons(bool) {}

int DialogueScript::CountItems(const ItemRef&) const { return 0; }

bool DialogueScript::PlayerKnowsTheTask() const { return false; }

bool DialogueScript::IsTheTaskCompleted() const { return false; }

bool DialogueScript::PlayerKnowsSpecificTask(const NPCScript*) const { return false; }

void DialogueScript::FindAndRemoveKatana() {}

hv::Routine DialogueScript::TaskRoutine() { co_return; }

hv::Routine DialogueScript::HelpMeRoutine() { co_return; }

hv::Routine DialogueScript::TaskProposal() { co_return; }

hv::Routine DialogueScript::ScriptedQuest(std::string) { co_return; }
