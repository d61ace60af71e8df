#pragma once
// Scripted scenarios: a routine, registered by name, that plays one capability of the game as a
// player would. It may set the world up as a test fixture would (place the player, set the
// clock); after that it drives the game only through the input devices and reads only what a
// player could see. It ends the run when its end condition holds, and adds its status fields.
//
// The running scenario is a component on a persistent object, so that its routine lives across
// the scene changes it causes; its update fails it at its time limit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace hv {

class Engine;
class Scenario;

struct ScenarioRegistry {
  using Play = std::function<Routine(Scenario&)>;
  struct Entry {
    std::string name;
    std::string summary;          // one line for `--scenario list`
    double timeLimitSeconds = 120;  // game seconds of unscaled time
    Play play;
  };
  static void add(Entry e);
  static const Entry* find(const std::string& name);
  static std::vector<std::string> names();  // sorted
  static const std::vector<Entry>& entries();
};

class Scenario : public Component {
 public:
  enum class Outcome { Running, Passed, Failed };
  static inline const std::string kObjectName = "Scenario";

  // Puts the scenario on a new persistent object and starts its routine.
  static Scenario* start(Engine& e, const ScenarioRegistry::Entry& entry, std::uint64_t seed);

  const std::string& scenarioName() const { return name_; }
  std::uint64_t seed() const { return seed_; }

  // ---- for the scenario's routine ----------------------------------------------------------
  // A status field of the exit line; setting a key again replaces its value in place.
  void setField(const std::string& key, std::string value);
  // What the routine waits for now; a timeout names it.
  void expect(std::string what) { waitingFor_ = std::move(what); }
  // The end condition holds.
  void pass();
  // The scenario cannot go on; logged as an error, so the run exits non-zero.
  void fail(const std::string& why);

  // ---- for the executable --------------------------------------------------------------------
  Outcome outcome() const { return outcome_; }
  // " key=value ..." of the fields, in the order they were first set.
  std::string statusFields() const;

  void update() override;

 private:
  std::string name_;
  std::uint64_t seed_ = 0;
  double timeLimit_ = 120;
  double startedAt_ = 0;
  RoutineHandle routine_;
  Outcome outcome_ = Outcome::Running;
  std::string waitingFor_;
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Registers a scenario at static initialisation.
#define HV_REGISTER_SCENARIO(id, ...)                                   \
  static const bool hv_scenario_registered_##id = [] {                  \
    ::hv::ScenarioRegistry::add(::hv::ScenarioRegistry::Entry{__VA_ARGS__}); \
    return true;                                                        \
  }()

}  // namespace hv
