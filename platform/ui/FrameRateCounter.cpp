/*
 * Counts frames and unscaled time, and rewrites the label once per sample.
 */
#include "platform/ui/FrameRateCounter.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/data/Localization.h"
#include "platform/ui/Text.h"

namespace hv {

void FrameRateCounter::awake() {
  if (!gameObject().getComponent<Text>()) gameObject().addComponent<Text>();
}

void FrameRateCounter::update() {
  frames_++;
  elapsed_ += engine().time().unscaledDeltaTime;
  if (elapsed_ < kSampleSeconds) return;
  // Divides by the time really elapsed, which can overshoot the sample length: 16 frames in 0.52 s
  // give 30.8, shown as 31.
  fps_ = static_cast<float>(frames_) / elapsed_;
  frames_ = 0;
  elapsed_ = 0;
  if (Text* t = gameObject().getComponent<Text>())
    t->setText(Localization::fillArguments(format, {std::to_string(static_cast<int>(std::lround(fps_)))}));
}

}  // namespace hv
