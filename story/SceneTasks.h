#pragma once
// The task lists as the save and the day's end ask for them, read from and put back into the
// scene's conversation component; with no conversations in the scene there are no tasks.
#include <string>
#include <vector>

#include "core/GameServices.h"

class SceneTasks : public Tasks {
 public:
  explicit SceneTasks(hv::Engine& engine) : engine_(engine) {}
  std::vector<std::string> acceptedTaskNpcNames() override;
  std::vector<std::string> completedTaskNpcNames() override;
  void restoreTasks(const std::vector<std::string>& accepted, const std::vector<std::string>& completed) override;

 private:
  hv::Engine& engine_;
};
