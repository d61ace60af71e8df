#pragma once
// Shows the frame rate on the text label of its object, averaged over half a second of real
// time so the number can be read.
#include <string>

#include "platform/core/Component.h"

namespace hv {

class FrameRateCounter : public Component {
 public:
  static constexpr float kSampleSeconds = 0.5f;
  std::string format = "{0} FPS";  // "{0}" is the whole number of frames per second

  float framesPerSecond() const { return fps_; }

  void awake() override;
  void update() override;

 private:
  int frames_ = 0;
  float elapsed_ = 0;
  float fps_ = 0;
};

}  // namespace hv
