#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/NearCameraHider.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Layers.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "player/CameraScript.h"
#include "player/FreeLookCameraLink.h"
#include "player/OrbitLookInput.h"
#include "player/PlayerRig.h"
#include "player/ThirdPersonCam.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;

namespace {

// The controller with the engine's own capsule, animator and orbit rig, dropped above a floor.
struct PlayerOnFloor : ::testing::Test {
  hvtest::TestWorld w{"player-floor"};
  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  GameObject* player = nullptr;
  ThirdPersonCam* tpc = nullptr;
  CharacterController* capsule = nullptr;
  FreeLookCamera* rig = nullptr;
  Animator* animator = nullptr;

  void SetUp() override {
    hvtest::addBox(w, "floor", {0, -0.5f, 0}, {40, 1, 40}, Layers::kGround);
    GameObject* mainCamera = w.make("Main Camera");
    player = w.make("Player");
    player->setLayer(Layers::kPlayer);
    player->transform().setPosition({0, 1.0f, 0});
    capsule = player->addComponent<CharacterController>();
    capsule->radius = 0.3f;
    capsule->height = 1.6f;
    capsule->center = {0, 0.8f, 0};
    tpc = player->addComponent<ThirdPersonCam>();
    tpc->cam = mainCamera->ref();
    tpc->movementSpeedValues = {1.5f, 4.0f, 1.0f, 2.5f};
    rig = w.make("FreeLook")->addComponent<FreeLookCamera>();
    rig->setFollow(&player->transform());
    tpc->SetOrbitCamera(rig);
    GameObject* model = w.make("Model", &player->transform());
    animator = model->addComponent<Animator>();
    ASSERT_TRUE(animator->loadController("Animators/Player"));
    tpc->SetCharacterAnimator(animator);
    w.step();
  }
};

TEST_F(PlayerOnFloor, the_player_falls_at_a_constant_speed_lands_and_walks_forward_with_w) {
  ASSERT_FALSE(capsule->isGrounded());
  const float y0 = player->transform().position().y;
  w.step();
  const float y1 = player->transform().position().y;
  w.step();
  const float y2 = player->transform().position().y;
  EXPECT_NEAR(y0 - y1, y1 - y2, 1e-4f);
  EXPECT_NEAR(y1 - y2, 9.81f / 60.0f, 1e-3f);
  w.step(60);
  ASSERT_TRUE(capsule->isGrounded());
  const float floorY = player->transform().position().y;
  EXPECT_NEAR(floorY, 0.0f, 0.05f);

  dev.setKey(Key::W, true);
  w.step(60);
  dev.setKey(Key::W, false);
  const Vec3 p = player->transform().position();
  EXPECT_NEAR(p.z, 1.5f, 0.1f);  // one second at walking speed
  EXPECT_NEAR(p.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y, floorY, 0.05f);
  EXPECT_TRUE(animator->getBool("MoveBool"));
  w.step();
  EXPECT_FALSE(animator->getBool("MoveBool"));
}

TEST_F(PlayerOnFloor, the_look_pad_drives_the_engine_rig_whose_height_stays_in_range) {
  auto* pad = w.make("LookPad")->addComponent<CameraScript>();
  pad->cam = std::make_shared<FreeLookCameraLink>(rig);
  pad->SetSensitivity(99);
  Vec2 delta{30, -5};
  pad->pointerDelta = [&](int) { return delta; };
  PointerEventData e;
  e.pointerId = 1;
  pad->onPointerDown(e);
  const float x0 = rig->xAxis.value;
  w.step(3);
  EXPECT_NEAR(rig->xAxis.value, x0 + 90.0f, 1e-3f);
  EXPECT_LE(rig->yAxis.value, 1.0f);  // a long drag pins the camera at the top orbit
  EXPECT_NEAR(rig->xAxis.maxSpeed, 98.5f * 0.8f, 1e-3f);
  tpc->KnockedOut();
  EXPECT_EQ(rig->lookAt(), &player->transform());
}

TEST_F(PlayerOnFloor, the_right_stick_feeds_the_rig_through_look_until_the_feeder_is_switched_off) {
  auto* feeder = w.make("LookInput")->addComponent<OrbitLookInput>();
  feeder->rig = Ref<FreeLookCamera>(rig);
  dev.setGamepadStick(0, GamepadStick::Right, {0.3f, -0.4f});
  w.step();
  EXPECT_FLOAT_EQ(rig->xAxis.inputAxisValue, 0.3f);
  EXPECT_FLOAT_EQ(rig->yAxis.inputAxisValue, -0.4f);
  feeder->setEnabled(false);
  EXPECT_EQ(rig->xAxis.inputAxisValue, 0.0f);
  w.step();
  EXPECT_EQ(rig->yAxis.inputAxisValue, 0.0f);
}

// Half a second of looking round at a given frame rate: the mouse moves `pixels` in all, spread
// evenly over the frames, or the right stick leans `stick` throughout. Returns how far the
// orbit's heading and height moved.
Vec2 lookRoundFor(double frameSeconds, Vec2 pixels, Vec2 stick) {
  hvtest::TestWorld w{"player-look"};
  hvtest::addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::kGround);
  PlayerRig rig = PlayerRig::assemble(w.engine, {0, 0.1f, 0});
  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  w.step(5);
  const Vec2 start{rig.orbit->xAxis.value, rig.orbit->yAxis.value};
  const int frames = static_cast<int>(std::lround(0.5 / frameSeconds));
  dev.setGamepadStick(0, GamepadStick::Right, stick);
  for (int i = 0; i < frames; ++i) {
    dev.addMouseDelta(pixels / static_cast<float>(frames));
    w.engine.step(frameSeconds);
  }
  return Vec2{rig.orbit->xAxis.value, rig.orbit->yAxis.value} - start;
}

TEST(PlayerRig, a_mouse_movement_turns_the_camera_as_far_at_any_frame_rate_and_the_stick_at_its_rate_per_second) {
  const Vec2 mouse{24, 3};
  const Vec2 mouseAt20 = lookRoundFor(1.0 / 20.0, mouse, {});
  const Vec2 mouseAt120 = lookRoundFor(1.0 / 120.0, mouse, {});
  // The speeds hold for a 60th of a second per pixel: 300 degrees a second, 2 heights a second.
  EXPECT_NEAR(mouseAt120.x, 24 * OrbitLookInput::kMouseScale * 300.0f / 60.0f, 0.01f);
  EXPECT_NEAR(mouseAt20.x, mouseAt120.x, 0.01f);
  EXPECT_NEAR(mouseAt120.y, -3 * OrbitLookInput::kMouseScale * 2.0f / 60.0f, 1e-5f) << "moving the mouse up lowers the camera to look up";
  EXPECT_NEAR(mouseAt20.y, mouseAt120.y, 1e-5f);

  const Vec2 stick{0.4f, 0.2f};
  const Vec2 stickAt20 = lookRoundFor(1.0 / 20.0, {}, stick);
  const Vec2 stickAt120 = lookRoundFor(1.0 / 120.0, {}, stick);
  EXPECT_NEAR(stickAt120.x, 0.4f * 300.0f * 0.5f, 0.01f);
  EXPECT_NEAR(stickAt20.x, stickAt120.x, 0.01f);
  EXPECT_NEAR(stickAt120.y, -0.2f * 2.0f * 0.5f, 1e-4f);
  EXPECT_NEAR(stickAt20.y, stickAt120.y, 1e-4f);
}

// The player backed into a corner, the camera swung round behind it: in that same frame the
// camera is in front of both walls and the player's model is hidden; swung out into the room,
// the model shows again.
TEST(PlayerRig, backed_into_a_corner_the_camera_stays_in_front_of_the_walls_and_the_model_hides_at_once) {
  hvtest::TestWorld w{"player-corner"};
  hvtest::addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20}, Layers::kGround);
  hvtest::addBox(w, "WallWest", {-0.1f, 2.5f, 5}, {0.2f, 5, 10}, Layers::kStructure);
  hvtest::addBox(w, "WallSouth", {5, 2.5f, -0.1f}, {10, 5, 0.2f}, Layers::kDefault);  // lockers count as walls too
  PlayerRig rig = PlayerRig::assemble(w.engine, {0.35f, 0.05f, 0.35f});
  GameObject* aim = w.make("CameraTarget", &rig.player->transform());
  aim->transform().setLocalPosition({0, 1.4f, 0});
  rig.orbit->setLookAt(&aim->transform());
  GameObject* model = w.make("Model", &rig.player->transform());
  GameObject* head = w.make("Head", &model->transform());
  head->transform().setLocalPosition({0, 1.5f, 0});
  head->transform().setLocalScale({0.22f, 0.25f, 0.22f});
  auto* headRenderer = head->addComponent<MeshRenderer>();
  headRenderer->mesh = Mesh::primitive(PrimitiveType::Box);
  w.step(10);

  rig.orbit->xAxis.value = 45;  // the camera behind, toward the corner
  w.step();
  const Vec3 at = rig.mainCamera->transform().position();
  EXPECT_GT(at.x, 0.155f);
  EXPECT_GT(at.z, 0.155f);
  EXPECT_TRUE(rig.hider->isHidden(*headRenderer));
  EXPECT_EQ(headRenderer->shadowCasting, ShadowCasting::ShadowsOnly);

  // A camera placed by hand right at the player (the phone's views) sees the model; the orbit
  // given back hides it again.
  rig.controller->MoveMainCameraToNewLocalPosition({0.35f, 1.5f, 0.45f}, Quat::identity());
  w.step();
  EXPECT_EQ(headRenderer->shadowCasting, ShadowCasting::On);
  rig.controller->ToggleThirdPersonCamera(true);
  w.step();
  EXPECT_TRUE(rig.hider->isHidden(*headRenderer));

  rig.orbit->xAxis.value = 225;  // behind, out in the room
  w.step();
  EXPECT_GT(Vec3::distance(rig.mainCamera->transform().position(), aim->transform().position()), 2.0f);
  EXPECT_EQ(rig.hider->hiddenCount(), 0);
  EXPECT_EQ(headRenderer->shadowCasting, ShadowCasting::On);
}

TEST(PlayerRig, an_assembled_player_lands_walks_away_from_the_camera_and_is_followed) {
  hvtest::TestWorld w{"player-rig"};
  hvtest::addBox(w, "floor", {0, -0.5f, 0}, {60, 1, 60}, Layers::kGround);
  PlayerRig rig = PlayerRig::assemble(w.engine, {0, 0.5f, 0});
  ASSERT_TRUE(rig.controller->controller);
  GameObject* model = w.make("Model", &rig.player->transform());
  auto* animator = model->addComponent<Animator>();
  ASSERT_TRUE(animator->loadController("Animators/Player"));
  rig.controller->SetCharacterAnimator(animator);
  w.step(30);
  ASSERT_TRUE(rig.capsule->isGrounded());
  EXPECT_EQ(ThirdPersonCam::Singleton(w.engine), rig.controller);
  EXPECT_EQ(w.engine.findWithTag("Player"), rig.player);

  InputDevices& dev = w.engine.system<InputSystem>()->devices();
  const Vec3 start = rig.player->transform().position();
  dev.setKey(Key::W, true);
  w.step(120);
  const Vec3 end = rig.player->transform().position();
  // Forward is where the camera looks, flattened.
  Vec3 camForward = rig.mainCamera->transform().forward();
  camForward.y = 0;
  Vec3 walked = end - start;
  walked.y = 0;
  EXPECT_NEAR(walked.length(), 3.0f, 0.2f);
  EXPECT_GT(Vec3::dot(walked.normalized(), camForward.normalized()), 0.95f);
  // The camera came along behind.
  EXPECT_LT(Vec3::distance(rig.mainCamera->transform().position(), end), 6.0f);
}

}  // namespace
