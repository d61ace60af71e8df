/*
 * Holds what the game registers for a run in function-local statics, each built on first use, so
 * that a static initialiser in another source file can register whatever the initialisation order.
 * Callers get references to the stored objects, and a hook nobody set is an empty std::function.
 */
#include "platform/core/RunRegistry.h"

namespace hv {

void StatusRegistry::add(Field f) { fields().push_back(std::move(f)); }
std::vector<StatusRegistry::Field>& StatusRegistry::fields() {
  static std::vector<Field> v;
  return v;
}

StartupRegistry::Hook& StartupRegistry::hook() {
  static Hook h;
  return h;
}

StartupRegistry::SceneEntry& StartupRegistry::sceneEntry() {
  static SceneEntry e;
  return e;
}

StopConditionRegistry::TimeOfDay& StopConditionRegistry::timeOfDay() {
  static TimeOfDay f;
  return f;
}

SaveGameRegistry::Load& SaveGameRegistry::load() {
  static Load f;
  return f;
}

SaveGameRegistry::SaveAt& SaveGameRegistry::saveAt() {
  static SaveAt f;
  return f;
}

void ProgressRegistry::add(Report r) { reports().push_back(std::move(r)); }
std::vector<ProgressRegistry::Report>& ProgressRegistry::reports() {
  static std::vector<Report> v;
  return v;
}

}  // namespace hv
