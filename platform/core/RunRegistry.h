#pragma once
// What the game registers for the executable, so that the executable knows no game type: how a
// run starts, how a scene named on the command line is entered, the fields of the exit's status
// line, the stop condition behind `--until`, and the progress an open-ended headless run prints.
// Each is filled by static initialisers of the game library; each is empty without it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hv {

class Engine;

// Fields of the status line the executable prints on exit ("key=value ..."); empty: left out.
struct StatusRegistry {
  using Field = std::function<std::string(Engine&)>;
  static void add(Field f);
  static std::vector<Field>& fields();
};

// How the game starts once the engine is up. Without a hook the menu scene is loaded.
struct StartupRegistry {
  using Hook = std::function<void(Engine&)>;
  static Hook& hook();
  // How a scene named on the command line is entered: as the game itself enters it (through its
  // hub entry, with the run state it needs). False when it could not be entered. Without one the
  // scene is only loaded.
  using SceneEntry = std::function<bool(Engine&, const std::string& scene)>;
  static SceneEntry& sceneEntry();
};

// A condition that ends a run, polled once per frame after the frame.
struct StopCondition {
  enum class State { Pending, Reached, Unreachable };
  struct Check {
    State state = State::Pending;
    std::string why;  // for Unreachable: what keeps it from ever holding
  };
  std::string description;  // as messages name it: "school clock reached 0830"
  std::function<Check(Engine&)> check;
};

struct StopConditionRegistry {
  // The condition of `--until HHMM` (hour x 100 + minute); set by the game's clock.
  using TimeOfDay = std::function<StopCondition(int hhmm)>;
  static TimeOfDay& timeOfDay();
};

// Saved games from the command line: `--load SLOT` starts the run from a slot of the data
// folder as the menu's load would, and `--save-at HHMM SLOT` saves into a slot once the school
// clock reads that time. Both are set by the game; empty without it.
struct SaveGameRegistry {
  using Load = std::function<void(Engine&, const std::string& slot)>;
  static Load& load();
  // Makes the per-frame check that saves once the clock has reached `hhmm`; it answers true
  // while its save has started and not yet ended, and the run does not stop meanwhile.
  using SaveAt = std::function<std::function<bool(Engine&)>(int hhmm, const std::string& slot)>;
  static SaveAt& saveAt();
};

// Where an open-ended headless run is, in a few words ("school clock 09:00"), so that a run with
// nothing on screen still shows that it lives. The executable prints a report when it changes.
struct ProgressRegistry {
  using Report = std::function<std::optional<std::string>(Engine&)>;
  static void add(Report r);
  static std::vector<Report>& reports();
};

}  // namespace hv
