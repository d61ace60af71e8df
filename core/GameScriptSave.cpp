#include "core/GameScript.h"

// Saving lands with the save record; until then a save request finishes at once and writes
// nothing.
hv::Routine GameScript::SaveProcess(std::string /*savename*/, bool /*isInGirlRoom*/) { co_return; }

void GameScript::SaveInARoom(const std::string& savename) { startRoutine(SaveProcess(savename, true)); }
