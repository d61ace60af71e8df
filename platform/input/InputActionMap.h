#pragma once
// A named set of actions with their bindings, in definition order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/InputAction.h"

namespace hv {

class InputActionAsset;

class InputActionMap {
 public:
  InputActionMap(InputActionAsset& asset, std::string name) : asset_(asset), name_(std::move(name)) {}
  InputActionMap(const InputActionMap&) = delete;
  InputActionMap& operator=(const InputActionMap&) = delete;

  const std::string& name() const { return name_; }
  const std::string& id() const { return id_; }
  InputActionAsset& asset() const { return asset_; }
  bool enabled() const;

  const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
  InputAction* findAction(std::string_view name) const;
  // Throws std::out_of_range naming the action when the map has none of that name.
  InputAction& action(std::string_view name) const;
  // Every binding entry: composites and each of their parts count once.
  int bindingCount() const;

 private:
  friend class InputActionAsset;
  void update(const InputDevices& d, double now);

  InputActionAsset& asset_;
  std::string name_;
  std::string id_;
  std::vector<std::unique_ptr<InputAction>> actions_;
};

}  // namespace hv
