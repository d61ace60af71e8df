#include "platform/core/Backend.h"

#include "platform/core/Log.h"
#include "platform/render/ScreenCapture.h"

namespace hv {
namespace {
class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(double dt, std::string screenshot) : dt_(dt), screenshot_(std::move(screenshot)) {
    ScreenCapture::removeLeftovers(screenshot_);
  }
  bool pumpEvents() override { return true; }
  double frameTime() override { return dt_; }
  bool isHeadless() const override { return true; }
  // There is no picture without a window; the capture is the synthetic frame of the screen's size.
  void shutdown() override {
    if (screenshot_.empty()) return;
    if (ScreenCapture::captureToFile(screenshot_)) Log::info("screenshot written to {}", screenshot_);
    else Log::error("screenshot could not be written to {}", screenshot_);
  }

 private:
  double dt_;
  std::string screenshot_;
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(Engine&, const BackendOptions& o) {
  return std::make_unique<HeadlessBackend>(o.fixedFrameTime, o.screenshotPath);
}

}  // namespace hv
