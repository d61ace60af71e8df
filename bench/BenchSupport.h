#pragma once
// The engine a benchmark runs on: quiet, headless, its own data folder, a fixed environment.
#include <cstdint>
#include <string>

#include "platform/core/Engine.h"

namespace bench {

inline hv::EngineConfig benchConfig(const std::string& name, bool systems, std::uint64_t seed = 1) {
  hv::EngineConfig c;
  c.seed = seed;
  c.dataDir = "/tmp/halvoreth-bench-" + name + "-data";
  c.picturesDir = "/tmp/halvoreth-bench-" + name + "-pictures";
  c.headless = true;
  c.installSystems = systems;
  c.environment = hv::Environment{};
  return c;
}

}  // namespace bench
