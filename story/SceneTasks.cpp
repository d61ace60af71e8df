#include "story/SceneTasks.h"

#include <algorithm>

#include "core/GameScript.h"
#include "npc/ListOfNPCs.h"
#include "platform/core/Engine.h"
#include "story/DialogueScript.h"

namespace {

using Defs = std::vector<std::shared_ptr<const NPCScript>>;

std::vector<std::string> namesOf(const Defs& list) {
  std::vector<std::string> names;
  for (const auto& d : list)
    if (d) names.push_back(d->npcName);
  return names;
}

// Each name once, in order, as the roster defines it; a name it lacks is left out.
Defs definitionsOf(const ListOfNPCs& roster, const std::vector<std::string>& names, const Defs& exclude = {}) {
  Defs defs;
  for (const std::string& n : names) {
    auto named = [&](const std::shared_ptr<const NPCScript>& d) { return d && d->npcName == n; };
    if (std::any_of(defs.begin(), defs.end(), named) || std::any_of(exclude.begin(), exclude.end(), named)) continue;
    if (auto def = roster.Find(n)) defs.push_back(def);
  }
  return defs;
}

}  // namespace

std::vector<std::string> SceneTasks::acceptedTaskNpcNames() {
  DialogueScript* d = DialogueScript::Singleton(engine_);
  return d ? namesOf(d->knownTasks) : std::vector<std::string>{};
}

std::vector<std::string> SceneTasks::completedTaskNpcNames() {
  DialogueScript* d = DialogueScript::Singleton(engine_);
  return d ? namesOf(d->completedTasks) : std::vector<std::string>{};
}

void SceneTasks::restoreTasks(const std::vector<std::string>& accepted, const std::vector<std::string>& completed) {
  DialogueScript* d = DialogueScript::Singleton(engine_);
  GameScript* hub = GameScript::Singleton(engine_);
  if (!d || !hub || !hub->allNPCDefinitions) return;
  d->completedTasks = definitionsOf(*hub->allNPCDefinitions, completed);
  // A task is in one state only: a save that lists it as both accepted and done counts it done.
  d->knownTasks = definitionsOf(*hub->allNPCDefinitions, accepted, d->completedTasks);
}
