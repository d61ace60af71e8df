/*
 * Builds action maps from JSON and runs them while the asset is enabled. Loading goes through
 * fromJson, which reads each map's actions before its bindings and gives up at the first error.
 * Enabling arms the actions and joins the current input system; disabling resets them and leaves
 * it. While enabled, update passes the devices to the maps in order until no action has anything
 * left to do under the same device view.
 */
#include "platform/input/InputActionAsset.h"

#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/data/Resources.h"
#include "platform/input/InputSystem.h"

namespace hv {
namespace {

using nlohmann::json;

// A missing key and a value of another type both read as empty, so callers that need a name test
// for empty.
std::string stringField(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts; the number 1 or the text "true" reads as false.
bool boolField(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// Returns false so that a caller can report and leave in one statement. The error pointer may be
// null.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

InputActionAsset::InputActionAsset() = default;

// system_ is set only while enabled, so this takes an asset destroyed while enabled off the
// system's list before its pointer dangles.
InputActionAsset::~InputActionAsset() {
  if (system_) system_->remove(this);
}

// The lambda fills the asset step by step and may stop halfway. The half-built asset is then
// destroyed and null returned, so callers never see a partial one.
std::unique_ptr<InputActionAsset> InputActionAsset::fromJson(const json& j, std::string* error) {
  auto asset = std::make_unique<InputActionAsset>();
  auto build = [&]() -> bool {
    if (!j.is_object()) return fail(error, "an input-action asset must be a JSON object");
    asset->name_ = stringField(j, "name");
    auto maps = j.find("maps");
    if (maps == j.end() || !maps->is_array()) return fail(error, "input-action asset '" + asset->name_ + "' has no \"maps\" array");
    for (const auto& m : *maps) {
      if (!m.is_object()) return fail(error, "an action map must be a JSON object");
      std::string mapName = stringField(m, "name");
      if (mapName.empty()) return fail(error, "an action map of '" + asset->name_ + "' has no name");
      // Lookup by name returns the first match, so a second map of the same name could not be
      // reached.
      if (asset->findActionMap(mapName)) return fail(error, "action map '" + mapName + "' appears twice");
      auto map = std::make_unique<InputActionMap>(*asset, mapName);
      map->id_ = stringField(m, "id");

      auto actions = m.find("actions");
      if (actions == m.end() || !actions->is_array()) return fail(error, "action map '" + mapName + "' has no \"actions\" array");
      for (const auto& a : *actions) {
        if (!a.is_object()) return fail(error, "an action of '" + mapName + "' is not a JSON object");
        std::string name = stringField(a, "name");
        if (name.empty()) return fail(error, "an action of '" + mapName + "' has no name");
        if (map->findAction(name)) return fail(error, "action '" + name + "' appears twice in '" + mapName + "'");
        std::string type = stringField(a, "type");
        InputActionType t;
        // Type names must match exactly, letter case included. A missing type reads as empty and
        // is refused as unknown.
        if (type == "Button") t = InputActionType::Button;
        else if (type == "Value") t = InputActionType::Value;
        else if (type == "PassThrough") t = InputActionType::PassThrough;
        else return fail(error, "action '" + name + "' has an unknown type '" + type + "'");
        auto action = std::make_unique<InputAction>(*map, name, t);
        action->id_ = stringField(a, "id");
        action->expectedControlType_ = stringField(a, "expectedControlType");
        action->initialStateCheck_ = boolField(a, "initialStateCheck");
        std::string problem;
        std::string interactions = stringField(a, "interactions");
        auto in = InputInteraction::parse(interactions, &problem);
        if (!in) return fail(error, "action '" + name + "': " + problem);
        action->interaction_ = *in;
        // Judged by the text, not the parsed result: any non-empty text puts even a Value action
        // through the press phases.
        action->hasInteraction_ = !interactions.empty();
        auto procs = InputProcessor::parseList(stringField(a, "processors"), &problem);
        if (!procs) return fail(error, "action '" + name + "': " + problem);
        action->processors_ = std::move(*procs);
        map->actions_.push_back(std::move(action));
      }

      auto bindings = m.find("bindings");
      // Unlike "actions", "bindings" may be left out; the actions then have no sources and never
      // actuate.
      if (bindings != m.end() && !bindings->is_array()) return fail(error, "\"bindings\" of '" + mapName + "' is not an array");
      // The action of the composite whose parts are being read, or null. Parts must directly
      // follow their composite: in the order composite, up, plain key, down, the plain key clears
      // this and "down" is refused.
      InputAction* compositeOwner = nullptr;
      if (bindings != m.end()) {
        for (const auto& b : *bindings) {
          if (!b.is_object()) return fail(error, "a binding of '" + mapName + "' is not a JSON object");
          InputBinding bind;
          bind.name = stringField(b, "name");
          bind.id = stringField(b, "id");
          bind.path = stringField(b, "path");
          bind.interactions = stringField(b, "interactions");
          bind.processors = stringField(b, "processors");
          bind.groups = stringField(b, "groups");
          bind.action = stringField(b, "action");
          bind.isComposite = boolField(b, "isComposite");
          bind.isPartOfComposite = boolField(b, "isPartOfComposite");
          std::string where = "binding '" + bind.path + "' of action '" + bind.action + "'";

          InputAction* owner = map->findAction(bind.action);
          if (bind.isPartOfComposite) {
            if (!compositeOwner) return fail(error, where + " is a composite part with no composite before it");
            // Parts belong to their composite's action whatever they name.
            owner = compositeOwner;
          } else {
            if (!owner) return fail(error, where + " names an action the map does not have");
            compositeOwner = bind.isComposite ? owner : nullptr;
          }
          std::string problem;
          auto in = InputInteraction::parse(bind.interactions, &problem);
          if (!in) return fail(error, where + ": " + problem);
          bind.interaction = *in;
          bind.hasInteraction = !bind.interactions.empty();
          auto procs = InputProcessor::parseList(bind.processors, &problem);
          if (!procs) return fail(error, where + ": " + problem);
          bind.processorList = std::move(*procs);
          // A composite's path names its type rather than a control, so it is not parsed as one.
          // An unknown control is only a warning, since reading it gives zero and the action's
          // other bindings still work.
          if (!bind.isComposite) {
            bind.control = InputControl::parse(bind.path);
            if (!bind.control) asset->warnings_.push_back(where + " names no control we know; it will never actuate");
          }
          // Parts go to the composite's owner with nothing in between, the order buildSources
          // relies on to attach them.
          owner->bindings_.push_back(std::move(bind));
        }
      }
      // Has to wait until all bindings are in: sources point into each action's binding list, and
      // a growing vector would move its elements from under them.
      for (const auto& a : map->actions_) a->buildSources();
      asset->maps_.push_back(std::move(map));
    }
    return true;
  };
  if (!build()) return nullptr;
  return asset;
}

// Returns null on failure, with the reason already passed to the log or to refuse. Warnings do not
// stop the load.
std::unique_ptr<InputActionAsset> InputActionAsset::load(Engine& e, const std::string& path) {
  auto j = e.resources().loadJson(path);
  if (!j) return nullptr;  // already logged
  std::string error;
  auto asset = fromJson(*j, &error);
  if (!asset) {
    e.resources().refuse(path, "input-action asset: " + error);
    return nullptr;
  }
  for (const auto& w : asset->warnings()) Log::warning("input-action asset '{}': {}", path, w);
  return asset;
}

InputActionMap* InputActionAsset::findActionMap(std::string_view name) const {
  for (const auto& m : maps_)
    if (m->name() == name) return m.get();
  return nullptr;
}

// For callers that require the map: throws where findActionMap would return null.
InputActionMap& InputActionAsset::actionMap(std::string_view name) const {
  if (InputActionMap* m = findActionMap(name)) return *m;
  throw std::out_of_range("input-action asset '" + name_ + "' has no action map '" + std::string(name) + "'");
}

// "Player/Jump" looks only in the map "Player", splitting at the first slash. A bare "Jump"
// searches the maps in definition order and the first match wins.
InputAction* InputActionAsset::findAction(std::string_view name) const {
  auto slash = name.find('/');
  if (slash != std::string_view::npos) {
    InputActionMap* m = findActionMap(name.substr(0, slash));
    return m ? m->findAction(name.substr(slash + 1)) : nullptr;
  }
  for (const auto& m : maps_)
    if (InputAction* a = m->findAction(name)) return a;
  return nullptr;
}

// A repeated call must do nothing, since arming again would wipe presses under way. Without a
// current input system the asset still counts as enabled, but it joins no system and its actions
// are armed without looking at devices.
void InputActionAsset::enable() {
  if (enabled_) return;
  enabled_ = true;
  steadyView_ = 0;
  system_ = InputSystem::current();
  const InputDevices* d = system_ ? &system_->devices() : nullptr;
  for (const auto& m : maps_)
    for (const auto& a : m->actions_) a->armOnEnable(d);
  if (system_) system_->add(this);
}

// Presses under way end silently, with no canceled callback. Clearing system_ last keeps the
// destructor from removing the asset again and lets the next enable pick whichever system is
// current then.
void InputActionAsset::disable() {
  if (!enabled_) return;
  enabled_ = false;
  steadyView_ = 0;
  for (const auto& m : maps_)
    for (const auto& a : m->actions_) a->resetState();
  if (system_) system_->remove(this);
  system_ = nullptr;
}

void InputActionAsset::update(const InputDevices& d, double realTime) {
  const std::uint64_t view = d.viewStamp();
  if (view == steadyView_) return;  // each action would skip its own update
  for (const auto& m : maps_) {
    // A callback in an earlier map may have disabled the asset, and the remaining maps must then
    // not run.
    if (!enabled_) return;
    m->update(d, realTime);
  }
  // One unsettled action, such as a Hold being timed, keeps the whole asset updating; the settled
  // ones return early on their own.
  bool steady = enabled_;
  for (const auto& m : maps_)
    for (const auto& a : m->actions_) steady = steady && a->steadyView_ == view;
  if (steady) steadyView_ = view;
}

}  // namespace hv
