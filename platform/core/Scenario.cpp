/*
 * Keeps the scenarios by name and runs one as a component. start() fills in the component and
 * launches its routine, which reports back through pass() and fail(), while update() catches a
 * routine that ended early or ran past its limit. The outcome leaves Running once, so the first
 * verdict counts.
 */
#include "platform/core/Scenario.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace hv {

namespace {
std::vector<ScenarioRegistry::Entry>& registry() {
  static std::vector<ScenarioRegistry::Entry> v;
  return v;
}
}  // namespace

void ScenarioRegistry::add(Entry e) {
  auto& v = registry();
  // A repeated name replaces the earlier entry in its place, so find() has one match per name.
  auto same = std::find_if(v.begin(), v.end(), [&](const Entry& x) { return x.name == e.name; });
  if (same != v.end()) *same = std::move(e);
  else v.push_back(std::move(e));
}

// The pointer leads into the registry's vector, so a later add() can leave it dangling.
const ScenarioRegistry::Entry* ScenarioRegistry::find(const std::string& name) {
  for (const auto& e : registry())
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<std::string> ScenarioRegistry::names() {
  std::vector<std::string> n;
  for (const auto& e : registry()) n.push_back(e.name);
  std::sort(n.begin(), n.end());
  return n;
}

const std::vector<ScenarioRegistry::Entry>& ScenarioRegistry::entries() { return registry(); }

Scenario* Scenario::start(Engine& e, const ScenarioRegistry::Entry& entry, std::uint64_t seed) {
  GameObject* g = e.createObject(kObjectName);
  e.dontDestroyOnLoad(g);
  Scenario* s = g->addComponent<Scenario>();
  // Set before entry.play runs, which is handed this scenario and may read its seed or name what
  // it waits for.
  s->name_ = entry.name;
  s->seed_ = seed;
  s->timeLimit_ = entry.timeLimitSeconds;
  s->startedAt_ = e.time().unscaledTime;
  s->waitingFor_ = "its first step";
  Log::info("scenario '{}': {}", entry.name, entry.summary);
  s->routine_ = s->startRoutine(entry.play(*s));
  return s;
}

void Scenario::setField(const std::string& key, std::string value) {
  for (auto& [k, v] : fields_)
    if (k == key) {
      v = std::move(value);
      return;
    }
  fields_.emplace_back(key, std::move(value));
}

void Scenario::pass() {
  if (outcome_ != Outcome::Running) return;
  outcome_ = Outcome::Passed;
  Log::info("scenario '{}' passed", name_);
}

void Scenario::fail(const std::string& why) {
  if (outcome_ != Outcome::Running) return;
  outcome_ = Outcome::Failed;
  Log::error("scenario '{}' failed: {}", name_, why);
  stopAllRoutines();
}

std::string Scenario::statusFields() const {
  std::string s;
  for (const auto& [k, v] : fields_) s += " " + k + "=" + v;
  return s;
}

void Scenario::update() {
  if (outcome_ != Outcome::Running) return;
  // A routine has to call pass() before it ends; finishing while still Running counts as a
  // failure.
  if (routine_.finished()) {
    // An exception out of the routine was logged where it ended; either way the end was never seen.
    fail("its routine ended before its end condition held (while waiting for " + waitingFor_ + ")");
    return;
  }
  // Unscaled time, so a time scale of zero cannot hold off the timeout.
  double elapsed = engine().time().unscaledTime - startedAt_;
  if (elapsed > timeLimit_) fail(fmt::format("timed out after {:.0f} s waiting for {}", timeLimit_, waitingFor_));
}

}  // namespace hv
