// The orbit camera in the real school's tight places: wherever the player stands, the camera
// stays in front of the walls and never looks out from inside the player's model.
#include <gtest/gtest.h>

#include <string>

#include "core/GameScript.h"
#include "platform/camera/NearCameraHider.h"
#include "platform/core/Backend.h"
#include "support/CameraSpots.h"
#include "support/SchoolStart.h"
#include "support/TestWorld.h"

namespace {

struct SchoolCamera : ::testing::Test {
  hvtest::TestWorld w{"camera-indoors"};
  hvtest::LogCounter errors{hv::LogLevel::Error};
  GameScript* hub = nullptr;

  void SetUp() override {
    hub = hvtest::startFirstSchoolDay(w);
    ASSERT_NE(hub, nullptr) << "the school day never started";
  }
  void settle(int frames) {
    for (int i = 0; i < frames; ++i) {
      w.step();
      if (hub->victimWindowShowing) hub->CloseVictimWindow();
    }
  }
};

}  // namespace

TEST_F(SchoolCamera, in_every_tight_spot_the_camera_stays_in_front_of_the_walls_and_out_of_the_player) {
  for (const hvtest::CameraSpot& spot : hvtest::schoolCameraSpots()) {
    hvtest::placeAt(w.engine, spot);
    // The first frame there counts as much as a settled one: a wall met while turning round
    // pulls the camera in at once, and the model must already be out of its way.
    settle(1);
    for (const std::string& f : hvtest::cameraFaults(w.engine)) ADD_FAILURE() << spot.name << " at once: " << f;
    settle(20);
    for (const std::string& f : hvtest::cameraFaults(w.engine)) ADD_FAILURE() << spot.name << ": " << f;
  }
  EXPECT_EQ(errors.count, 0) << errors.last;
}

// Out in the open yard nothing is in the way: the camera keeps its full orbit and the player
// is drawn whole.
TEST_F(SchoolCamera, in_the_open_the_camera_keeps_its_distance_and_the_player_shows) {
  hvtest::placeAt(w.engine, {"yard", {8.0f, 0.0f, -40.0f}, 0, 0, 0.5f});
  settle(20);
  hv::GameObject* player = w.engine.findWithTag("Player");
  const hv::Vec3 at = w.engine.find("Main Camera")->transform().position();
  EXPECT_GT(hv::Vec3::distance(at, player->transform().position()), 3.0f);
  EXPECT_EQ(player->getComponent<hv::NearCameraHider>()->hiddenCount(), 0);
  EXPECT_TRUE(hvtest::cameraFaults(w.engine).empty());
}
