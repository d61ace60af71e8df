// The orbit camera in the school's tight places, drawn in a real window: for each spot the
// player is put there, the camera settles, and the frame is checked (and written out as a
// picture when HV_WINDOW_TEST_DUMP names a folder, to be looked at). Runs under Xvfb with
// Mesa's software renderer (see CMake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/GameScript.h"
#include "platform/core/Backend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/ScreenCapture.h"
#include "support/CameraSpots.h"

namespace {

struct SchoolInAWindow {
  hv::Engine engine;
  std::unique_ptr<hv::Backend> backend;
  GameScript* hub = nullptr;

  static hv::EngineConfig config() {
    hv::EngineConfig c;
    c.headless = false;
    c.seed = 5;
    c.dataDir = "/tmp/halvoreth-camera-window-test-" + std::to_string(::getpid());
    return c;
  }
  SchoolInAWindow() : engine(config()) {
    hv::BackendOptions o;
    o.width = 640;
    o.height = 360;
    backend = hv::BackendRegistry::window()(engine, o);
    if (!backend || !hv::StartupRegistry::hook()) return;
    hv::StartupRegistry::hook()(engine);
    for (int i = 0; i < 600 && !hub; ++i) {
      engine.step(1.0 / 60.0);
      if (auto* h = GameScript::Singleton(engine); h && h->sceneEntries > 0 && !h->listofnpcs.empty()) hub = h;
    }
    // Past the morning's note and the day's banner, so the pictures show the camera alone.
    for (int i = 0; hub && i < 900 && !hub->victimWindowShowing; ++i) engine.step(1.0 / 60.0);
    if (hub && hub->victimWindowShowing) hub->CloseVictimWindow();
    for (int i = 0; i < 120; ++i) engine.step(1.0 / 60.0);
  }
  // Steps without drawing, then draws one frame and returns it.
  hv::Bitmap settle(int frames) {
    for (int i = 0; i < frames; ++i) {
      backend->pumpEvents();
      engine.step(1.0 / 60.0);
      if (hub && hub->victimWindowShowing) hub->CloseVictimWindow();
    }
    backend->pumpEvents();
    engine.step(1.0 / 60.0);
    backend->endFrame();
    return hv::ScreenCapture::capture(3);
  }
};

TEST(CameraIndoors, in_every_tight_spot_the_window_shows_the_player_from_in_front_of_the_walls) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  SchoolInAWindow s;
  ASSERT_TRUE(s.backend) << "the window did not open";
  ASSERT_NE(s.hub, nullptr) << "the school day never started";
  const char* dump = std::getenv("HV_WINDOW_TEST_DUMP");
  for (const hvtest::CameraSpot& spot : hvtest::schoolCameraSpots()) {
    hvtest::placeAt(s.engine, spot);
    hv::Bitmap picture = s.settle(20);
    if (dump) hv::ScreenCapture::writePng(picture, std::string(dump) + "/camera-" + spot.name + ".png");
    for (const std::string& f : hvtest::cameraFaults(s.engine)) ADD_FAILURE() << spot.name << ": " << f;
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  hv::Log::setEchoLevel(hv::LogLevel::Error);
  return RUN_ALL_TESTS();
}
