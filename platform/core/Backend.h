#pragma once
// What drives the frame loop: the headless backend (fixed frame time, no window) or the window
// backend (SDL and OpenGL). Both run the same engine and the same game.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/core/RunRegistry.h"

namespace hv {

class Engine;

struct BackendOptions {
  int width = 1280;
  int height = 720;
  bool fullScreen = false;
  double fixedFrameTime = 1.0 / 60.0;  // headless frame time
  std::string screenshotPath;          // window: written from the last frame before exit
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Reads events; false when the user closed the window.
  virtual bool pumpEvents() = 0;
  // Real seconds of the frame about to run.
  virtual double frameTime() = 0;
  // After the engine stepped the frame.
  virtual void endFrame() {}
  virtual bool isHeadless() const = 0;
  // Called once before the engine is shut down (e.g. to write the screenshot).
  virtual void shutdown() {}
};

using BackendFactory = std::function<std::unique_ptr<Backend>(Engine&, const BackendOptions&)>;

struct BackendRegistry {
  static BackendFactory& window();  // set by the window backend library when it is linked
};

std::unique_ptr<Backend> makeHeadlessBackend(Engine& e, const BackendOptions& o);

}  // namespace hv
