// How the executable starts: the menu scene makes the cross-scene handler, and the handler
// starts the first school day. A scene named on the command line is entered the same way, through
// the handler's loader and the hub entry the game itself uses for it. The exit line reports the
// clock and the NPC counts; the clock is also what `--until` stops at.
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "core/InGameTime.h"
#include "core/InfoHandlerScript.h"
#include "npc/Interactable.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/RunRegistry.h"
#include "platform/data/Files.h"
#include "platform/data/Localization.h"
#include "platform/data/Resources.h"
#include "ui/PauseMenu.h"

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

// ---- saved games from the command line ----------------------------------------------------

const char* hintName(HintText h) {
  switch (h) {
    case HintText::SaveLoaded: return "SaveLoaded";
    case HintText::Error: return "Error";
    case HintText::PoliceCalled: return "PoliceCalled";
    case HintText::ClassTime: return "ClassTime";
    default: return "Other";
  }
}

// Remembers the last hint raised, for the status line, and passes every hint on.
class RememberedHints : public Hints {
 public:
  explicit RememberedHints(std::shared_ptr<Hints> inner) : inner_(std::move(inner)) {}
  void show(HintText hint) override {
    last = hint;
    if (inner_) inner_->show(hint);
  }
  std::optional<HintText> last;

 private:
  std::shared_ptr<Hints> inner_;
};

struct CommandLineSaves {
  bool loadAsked = false;
  std::string saveSlot;
  std::shared_ptr<RememberedHints> hints;
};
CommandLineSaves& commandLineSaves() {
  static CommandLineSaves s;
  return s;
}

void rememberHints(hv::Engine& e) {
  auto& state = commandLineSaves();
  if (state.hints) return;
  auto& port = GameServices::of(e).hints;
  state.hints = std::make_shared<RememberedHints>(port);
  port = state.hints;
}

// As the menu's load of a slot: a save made at home resumes the home through the handler, any
// other goes to the school and the hub's loader judges it.
void loadSlot(hv::Engine& e, const std::string& slot) {
  commandLineSaves().loadAsked = true;
  rememberHints(e);
  InfoHandlerScript* handler = enterMenu(e);
  if (!handler) return;
  std::string path = handler->SavePath(slot);
  bool atHome = false;
  if (!path.empty())
    if (auto text = hv::Files::readRegularFile(path, SaveInfo::kMaxFileBytes)) {
      auto j = nlohmann::json::parse(*text, nullptr, false);
      if (j.is_object() && j.contains("currentPlace") && j["currentPlace"].is_number_integer()) {
        int place = j["currentPlace"].get<int>();
        atHome = place == static_cast<int>(GameScript::CurrentPlace::HouseMorning) ||
                 place == static_cast<int>(GameScript::CurrentPlace::HouseEvening);
      }
    }
  if (atHome) handler->startRoutine(handler->LoadDataFromJSONGirlRoom(slot));
  else handler->LoadGame(slot);
}

std::function<bool(hv::Engine&)> saveAtClock(int hhmm, const std::string& slot) {
  commandLineSaves().saveSlot = slot;
  struct Progress {
    bool started = false, resumed = false;
  };
  auto progress = std::make_shared<Progress>();
  return [hhmm, slot, progress](hv::Engine& e) {
    InGameTime* clock = runningClock(e);
    GameScript* hub = GameScript::Singleton(e);
    if (!hub || !hub->isSchoolScene) return false;
    if (!progress->started) {
      if (!clock || clock->worldTime < hhmm || hub->isSaving) return false;
      progress->started = true;
      hub->startRoutine(hub->SaveProcess(slot, false));
      return true;
    }
    // No pause menu stands open to resume the day, so the day goes on once the save is done.
    if (!progress->resumed && !hub->isSaving) {
      progress->resumed = true;
      e.setTimeScale(1);
    }
    return !progress->resumed;
  };
}

const char* placeName(GameScript::CurrentPlace p) {
  switch (p) {
    case GameScript::CurrentPlace::HouseMorning: return "HouseMorning";
    case GameScript::CurrentPlace::School: return "School";
    case GameScript::CurrentPlace::HouseEvening: return "HouseEvening";
  }
  return "?";
}

// The endings table's caption key of the ending the home judged; "none" without one.
std::string endingKey(hv::Engine& e, GameScript& hub) {
  if (!hub.homeEnding) return "none";
  for (const char* key : {"GoodEnding", "BadEnding", "Genocide", "NeutralEnding"})
    if (e.localization().get(hub.locEndingsTable, key) == hub.homeEnding->caption) return key;
  return "other";
}

std::string loadField(hv::Engine& e) {
  auto& state = commandLineSaves();
  std::string out;
  GameScript* hub = GameScript::Singleton(e);
  if (state.loadAsked) {
    std::string outcome = "pending";
    InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
    if (e.activeScene().name() == InfoHandlerScript::kMenuScene)
      outcome = handler && handler->savedGameLoading ? "pending" : "refused";
    else if (hub && hub->enteredBy == "LoadGame" && !hub->loadOutcome.empty()) outcome = hub->loadOutcome;
    else if (hub && hub->enteredBy == "LoadGirlRoomScene") outcome = "ok";
    out += "load=" + outcome;
  }
  return out;
}

std::string saveFields(hv::Engine& e) {
  auto& state = commandLineSaves();
  if (!state.loadAsked && state.saveSlot.empty()) return {};
  std::string out;
  GameScript* hub = GameScript::Singleton(e);
  InfoHandlerScript* handler = InfoHandlerScript::Singleton(e);
  if (hub && handler && e.activeScene().name() != InfoHandlerScript::kMenuScene) {
    out += fmt::format(" day={} place={}", handler->dayCount, placeName(hub->currentGamePlace));
    std::string rival = hub->rivalInfo ? hub->rivalInfo->npcName : handler->currentRival;
    out += fmt::format(" rival=\"{}\"", rival);
    // What a home reopened from a save judged: the ending reached, by its caption's key, and
    // the pause menu an ending freezes.
    if (state.loadAsked && hub->enteredBy == "LoadGirlRoomScene") {
      out += fmt::format(" ending={}", endingKey(e, *hub));
      PauseMenu* menu = PauseMenu::Singleton(e);
      out += fmt::format(" menu={}", menu && !menu->canOpenMenu ? "frozen" : "free");
    }
    // What a loaded day put back: the bodies where they lay and in the lockers.
    if (state.loadAsked && hub->isSchoolScene) {
      const GameScript::BodyTally t = hub->CountBodies();
      out += fmt::format(" bodies={} bodies_lying={} bodies_in_lockers={}", t.bodies, t.lying, t.inLockers);
    }
  }
  if (!state.saveSlot.empty() && hub)
    out += fmt::format(" saved={}", hub->lastSaveOutcome == GameScript::SaveOutcome::Saved     ? state.saveSlot
                                    : hub->lastSaveOutcome == GameScript::SaveOutcome::Refused ? std::string("refused")
                                                                                               : std::string("no"));
  if (state.hints && state.hints->last) out += fmt::format(" hint={}", hintName(*state.hints->last));
  if (!out.empty() && out[0] == ' ') out.erase(0, 1);
  return out;
}

const bool registered = [] {
  hv::SaveGameRegistry::load() = loadSlot;
  hv::SaveGameRegistry::saveAt() = saveAtClock;
  hv::StatusRegistry::add(loadField);
  hv::StartupRegistry::hook() = startSchoolDay;
  hv::StartupRegistry::sceneEntry() = enterScene;
  hv::StatusRegistry::add(clockField);
  hv::StatusRegistry::add(saveFields);
  hv::StatusRegistry::add(npcField);
  hv::StopConditionRegistry::timeOfDay() = clockReached;
  hv::ProgressRegistry::add(clockHour);
  return true;
}();

}  // namespace
