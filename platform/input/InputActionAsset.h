#pragma once
// An input-action asset: action maps read from the JSON form of an asset
//   {"version": 1, "name": "...", "maps": [{"name", "id", "actions": [{"name", "type", "id",
//    "expectedControlType", "processors", "interactions", "initialStateCheck"}],
//    "bindings": [{"name", "id", "path", "interactions", "processors", "groups", "action",
//    "isComposite", "isPartOfComposite"}]}], "controlSchemes": []}
// Every reader builds its own copy and enables it while it wants input; copies share nothing,
// and a disabled copy gives no callbacks and reads as zero. Enabled copies are updated by the
// input system at the start of each frame, on the main thread, in the order they were enabled.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputActionMap.h"

namespace hv {

class Engine;
class InputSystem;

class InputActionAsset {
 public:
  InputActionAsset();
  ~InputActionAsset();
  InputActionAsset(const InputActionAsset&) = delete;
  InputActionAsset& operator=(const InputActionAsset&) = delete;

  // A new copy from the asset's JSON; null with `error` set when the JSON is not an asset
  // (missing names, a binding of an action that does not exist, an unknown interaction or
  // processor). A binding path naming no known control is kept and never actuates.
  static std::unique_ptr<InputActionAsset> fromJson(const nlohmann::json& j, std::string* error = nullptr);
  // A new copy of the data asset at content/data/<path>.json; null with the error logged.
  static std::unique_ptr<InputActionAsset> load(Engine& e, const std::string& path);

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<InputActionMap>>& maps() const { return maps_; }
  InputActionMap* findActionMap(std::string_view name) const;
  // Throws std::out_of_range naming the map when there is none of that name.
  InputActionMap& actionMap(std::string_view name) const;
  // "Action" in any map, or "Map/Action".
  InputAction* findAction(std::string_view name) const;
  // Warnings met while reading (unknown control paths).
  const std::vector<std::string>& warnings() const { return warnings_; }

  // Enabling joins the current engine's input system (when there is one); a button already
  // held at that moment counts only after it is released, a value action with the initial
  // state check reports a held control in the next update.
  void enable();
  void disable();
  bool enabled() const { return enabled_; }

  // One update against the devices' frame; the input system calls it, tests may too.
  void update(const InputDevices& d, double realTime);

 private:
  friend class InputSystem;
  std::string name_;
  std::vector<std::unique_ptr<InputActionMap>> maps_;
  std::vector<std::string> warnings_;
  bool enabled_ = false;
  InputSystem* system_ = nullptr;
  // A view under which every action of this copy is known to change nothing (0: none).
  std::uint64_t steadyView_ = 0;
};

}  // namespace hv
