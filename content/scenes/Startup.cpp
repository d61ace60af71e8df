// How the executable starts: the menu scene makes the cross-scene handler, and the handler
// starts the first school day. A scene named on the command line is entered the same way, through
// the handler's loader and the hub entry the game itself uses for it. The exit line reports the
// clock and the NPC counts; the clock is also what `--until` stops at.
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/GameScript.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RunRegistry.h"
#include "platform/data/Resources.h"

namespace {

const char* kDefaultCharacter = "Lirette Quenby";

// The menu makes the handler the other scenes are entered through.
InfoHandlerScript* enterMenu(hv::Engine& e) {
  // A wrong --content folder is one clear error, not one per asset the first scene asks for.
  const std::string data = e.resources().contentDir() + "/data";
  std::error_code ec;
  if (!std::filesystem::is_directory(data, ec)) {
    hv::Log::error("the game stops: the content folder '{}' has no data folder '{}'", e.resources().contentDir(), data);
    e.quit();
    return nullptr;
  }
  if (!e.loadScene(InfoHandlerScript::kMenuScene)) return nullptr;
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  if (!handler) hv::Log::error("the menu did not make the cross-scene handler");
  return handler;
}

void startSchoolDay(hv::Engine& e) {
  InfoHandlerScript* handler = enterMenu(e);
  if (!handler) return;
  handler->currentCharactersName = kDefaultCharacter;
  handler->dayCount = 1;
  handler->currentPlace = GameScript::CurrentPlace::School;
  handler->StartNewGame(handler->currentCharactersName);
}

// Each of the game's scenes by the loader that enters it in play. Scenes that are not the
// game's (the render test yard) are only loaded.
bool enterScene(hv::Engine& e, const std::string& scene) {
  using H = InfoHandlerScript;
  if (scene == H::kMenuScene) return enterMenu(e) != nullptr;
  if (scene != H::kSchoolScene && scene != H::kHomeScene && scene != H::kTownScene && scene != H::kLibraryScene &&
      scene != H::kTownCutsceneScene)
    return e.loadScene(scene);
  if (scene == H::kSchoolScene) {
    startSchoolDay(e);
    return InfoHandlerScript::Singleton(e) != nullptr;
  }
  InfoHandlerScript* handler = enterMenu(e);
  if (!handler) return false;
  handler->currentCharactersName = kDefaultCharacter;
  if (scene == H::kHomeScene) {
    // As the menu's home start: the home on the run's first day.
    handler->dayCount = 0;
    return handler->LoadGirlRoomScene(kDefaultCharacter, true);
  }
  handler->dayCount = 1;
  if (scene == H::kTownScene) return handler->LoadTownScene(kDefaultCharacter);
  if (scene == H::kLibraryScene) return handler->LoadLibraryScene();
  return handler->StartTownCutsceneSecondRival();
}

InGameTime* runningClock(hv::Engine& e) {
  InGameTime* clock = e.findObjectOfType<InGameTime>();
  return clock && clock->IsStarted() ? clock : nullptr;
}

std::string clockField(hv::Engine& e) {
  InGameTime* clock = runningClock(e);
  if (!clock) return {};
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

// A school day's clock starts within a few frames of the school's load; a run whose clock has
// not started after this much play and this many frames has no school day (an empty roster, a
// scene without a clock) and would wait for ever.
constexpr double kClockStartGraceSeconds = 10.0;
constexpr std::uint64_t kClockStartGraceFrames = 300;

hv::StopCondition clockReached(int hhmm) {
  struct Seen {
    bool started = false;
    int last = 0;
    std::uint64_t firstFrame = 0;
    double firstTime = -1;
  };
  auto seen = std::make_shared<Seen>();
  hv::StopCondition c;
  c.description = fmt::format("school clock reached {:04d}", hhmm);
  c.check = [seen, hhmm](hv::Engine& e) {
    using State = hv::StopCondition::State;
    if (seen->firstTime < 0) {
      seen->firstTime = e.time().unscaledTime;
      seen->firstFrame = e.time().frameCount;
    }
    if (InGameTime* clock = runningClock(e)) {
      seen->started = true;
      seen->last = clock->worldTime;
      return hv::StopCondition::Check{clock->worldTime >= hhmm ? State::Reached : State::Pending, {}};
    }
    // A clock between scenes (a restart of the day, the way home) may come back; none ever is a fault.
    if (seen->started) return hv::StopCondition::Check{};
    bool graceOver = e.time().unscaledTime - seen->firstTime > kClockStartGraceSeconds &&
                     e.time().frameCount - seen->firstFrame > kClockStartGraceFrames;
    if (!graceOver) return hv::StopCondition::Check{};
    return hv::StopCondition::Check{State::Unreachable,
                                    fmt::format("no school clock started in {:.0f} s of play (scene \"{}\" has no school day)",
                                                kClockStartGraceSeconds, e.activeScene().name())};
  };
  return c;
}

std::optional<std::string> clockHour(hv::Engine& e) {
  InGameTime* clock = runningClock(e);
  if (!clock) return std::nullopt;
  return fmt::format("school clock {:02d}:00", clock->worldTime / 100);
}

const bool registered = [] {
  hv::StartupRegistry::hook() = startSchoolDay;
  hv::StartupRegistry::sceneEntry() = enterScene;
  hv::StatusRegistry::add(clockField);
  hv::StatusRegistry::add(npcField);
  hv::StopConditionRegistry::timeOfDay() = clockReached;
  hv::ProgressRegistry::add(clockHour);
  return true;
}();

}  // namespace
