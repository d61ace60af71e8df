// How the executable starts: the menu scene makes the cross-scene handler, and the handler
// starts the first school day. The exit line reports the clock and the NPC counts.
#include <fmt/format.h>

#include <filesystem>

#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"

namespace {

const char* kDefaultCharacter = "Lirette Quenby";

void startSchoolDay(hv::Engine& e) {
  // A wrong --content folder is one clear error, not one per asset the first scene asks for.
  const std::string data = e.resources().contentDir() + "/data";
  std::error_code ec;
  if (!std::filesystem::is_directory(data, ec)) {
    hv::Log::error("the game stops: the content folder '{}' has no data folder '{}'", e.resources().contentDir(), data);
    e.quit();
    return;
  }
  if (!e.loadScene(InfoHandlerScript::kMenuScene)) return;
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  if (!handler) {
    hv::Log::error("the menu did not make the cross-scene handler");
    return;
  }
  handler->currentCharactersName = kDefaultCharacter;
  handler->dayCount = 1;
  handler->currentPlace = GameScript::CurrentPlace::School;
  handler->StartNewGame(handler->currentCharactersName);
}

std::string clockField(hv::Engine& e) {
  InGameTime* clock = e.findObjectOfType<InGameTime>();
  if (!clock || !clock->IsStarted()) return {};
  return fmt::format("clock={:04d}", clock->worldTime);
}

std::string npcField(hv::Engine& e) {
  GameScript* hub = GameScript::Singleton(e);
  if (!hub || !hub->isSchoolScene) return {};
  int inSchool = 0;
  for (auto& n : hub->listofnpcs)
    if (auto* npc = n.live(); npc && !npc->isDead) inSchool++;
  return fmt::format("npcs_in_school={} npcs_gone={} npcs_dead={}", inSchool, hub->goneStudents.size(), hub->deadStudents.size());
}

const bool registered = [] {
  hv::StartupRegistry::hook() = startSchoolDay;
  hv::StatusRegistry::add(clockField);
  hv::StatusRegistry::add(npcField);
  return true;
}();

}  // namespace
