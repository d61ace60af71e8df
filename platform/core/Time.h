#pragma once
#include <cstdint>

namespace hv {

// The clock of the frame loop. Scaled values follow the time scale; real values do not.
struct Time {
  float timeScale = 1.0f;
  float deltaTime = 0;          // scaled frame time
  float unscaledDeltaTime = 0;  // real frame time
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;      // real seconds since start
  std::uint64_t frameCount = 0;
  float fixedDeltaTime = 1.0f / 50.0f;
  float maximumDeltaTime = 1.0f / 3.0f;
  double realtimeSinceStartup() const { return unscaledTime; }
};

}  // namespace hv
