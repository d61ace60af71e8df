#pragma once
// The window backend: an SDL2 window with an OpenGL 3.3 core context, the renderer and the
// interface drawn over it, SDL events translated for the input devices, frame pacing by
// vertical sync, frame-rate target and queued-frame limit, and the screenshot on exit.
#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/core/Backend.h"
#include "platform/render/Bitmap.h"
#include "platform/sdl/GlRenderer.h"
#include "platform/sdl/SdlInput.h"
#include "platform/ui/UiDrawList.h"

namespace hv {

class SdlBackend final : public Backend {
 public:
  SdlBackend(Engine& e, const BackendOptions& o);
  ~SdlBackend() override;
  // Opens the window; false with the reason in `error`.
  bool open(std::string* error);

  bool pumpEvents() override;
  double frameTime() override;
  // Real seconds of a frame from the performance counter's ticks since the last one.
  static constexpr double kFirstFrameSeconds = 1.0 / 60.0;
  static double frameSeconds(std::uint64_t elapsedTicks, std::uint64_t ticksPerSecond, bool firstFrame);
  void endFrame() override;
  bool isHeadless() const override { return false; }
  void shutdown() override;

  SdlInput& input() { return input_; }
  GlRenderer& renderer() { return *renderer_; }
  // Draws the current state of the world and the interface into the back buffer.
  void drawFrame();
  // The back buffer as RGBA, top row first (after drawFrame).
  Bitmap readBack() const;

 private:
  void applySettings();
  // Pointers, touches and typed text for the interface's event system.
  void feedInterface(const SDL_Event& e);
  void pace();

  Engine& engine_;
  BackendOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  std::unique_ptr<GlRenderer> renderer_;
  SdlInput input_;
  bool imgui_ = false;
  int width_ = 0, height_ = 0;
  int appliedVSync_ = -1;
  bool appliedFullScreen_ = false;
  bool cursorVisible_ = true, cursorLocked_ = false;
  std::uint64_t lastCounter_ = 0;
  bool timedAFrame_ = false;
  std::uint64_t frameStart_ = 0;
  std::deque<GLsync> fences_;
  UiDrawList testList_;
};

}  // namespace hv
