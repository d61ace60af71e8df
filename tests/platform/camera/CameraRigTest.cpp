/*
 * Tests the camera rig from both ends: a brain that drives the real camera from the best virtual
 * camera, and a free-look camera that orbits a target and can be pulled in by a collider. Brain
 * tests step the world and follow the real camera's x while priorities, enabled flags or the brain
 * itself change. Free-look tests mostly call updateState by hand, which applies input for the
 * given time and recomputes the pose, so a time of 0 shows the effect of values just set.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraCollider.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

// A main camera with a brain and two fixed virtual cameras, A at x = 0 and B at x = 10.
struct BrainScene {
  // Declared first because the constructor makes its objects in it. The pointers below refer to
  // components on those objects, and a goes stale once a test destroys its object.
  TestWorld w{"camera-brain"};
  Camera* cam;
  CameraBrain* brain;
  VirtualCamera* a;
  VirtualCamera* b;
  BrainScene() {
    GameObject* main = w.make("Main Camera");
    main->setTag("MainCamera");
    cam = main->addComponent<Camera>();
    brain = main->addComponent<CameraBrain>();
    // A outranks B by 10 to 5, so A is live until a test changes something.
    a = makeCam("A", {0, 2, 0}, 10, 60);
    b = makeCam("B", {10, 2, 0}, 5, 30);
  }
  VirtualCamera* makeCam(const std::string& name, Vec3 at, int priority, float fov) {
    GameObject* g = w.make(name);
    g->transform().setPosition(at);
    auto* v = g->addComponent<VirtualCamera>();
    v->priority = priority;
    v->fieldOfView = fov;
    return v;
  }
  // Both cameras share y and z, so x alone tells how far a blend has gone: 0 is at A, 10 is at B.
  float x() const { return cam->transform().position().x; }
};

}  // namespace

TEST(CameraBrain, takes_the_highest_priority_enabled_camera_and_its_lens) {
  BrainScene s;
  s.w.step(1);
  EXPECT_EQ(s.brain->activeVirtualCamera(), s.a);
  EXPECT_NEAR(s.x(), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(s.cam->fieldOfView, 60.0f);
  // Without blending, B's position and lens are complete after the single step below.
  s.brain->defaultBlendTime = 0;
  s.a->setEnabled(false);
  s.w.step(1);
  EXPECT_EQ(s.brain->activeVirtualCamera(), s.b);
  EXPECT_FLOAT_EQ(s.cam->fieldOfView, 30.0f);
  // A tie goes to the camera enabled last.
  s.a->priority = 5;
  // A now has B's priority of 5, so only the order of enabling can decide between them.
  s.a->setEnabled(true);
  s.w.step(1);
  EXPECT_EQ(s.brain->activeVirtualCamera(), s.a);
}

TEST(CameraBrain, blends_over_the_blend_time_or_cuts_when_it_is_zero) {
  struct Case {
    float blendTime;
    int framesToArrive;  // at 60 frames a second
  };
  for (Case c : {Case{0.0f, 1}, Case{1.0f, 60}, Case{0.5f, 30}}) {
    BrainScene s;
    s.brain->defaultBlendTime = c.blendTime;
    // A must be live for a frame first, so that raising B afterwards is a switch with a pose to
    // blend from.
    s.w.step(1);
    s.b->priority = 20;
    s.w.step(1);
    if (c.blendTime == 0) {
      EXPECT_NEAR(s.x(), 10.0f, 1e-4f) << "a blend time of 0 is a hard cut";
      EXPECT_FALSE(s.brain->isBlending());
      continue;
    }
    EXPECT_TRUE(s.brain->isBlending());
    EXPECT_GT(s.x(), 0.0f);
    EXPECT_LT(s.x(), 1.0f);
    // One blend frame is already spent, so this lands on the middle: for 1 second, 1 + 29 = 30 of
    // 60 frames. The lens should then be near 45, midway between 60 and 30.
    s.w.step(c.framesToArrive / 2 - 1);
    EXPECT_NEAR(s.x(), 5.0f, 0.6f) << "half way through a " << c.blendTime << " s blend";
    EXPECT_NEAR(s.cam->fieldOfView, 45.0f, 6.0f);
    // Runs one frame beyond the blend's length, so it has certainly ended when checked.
    s.w.step(c.framesToArrive / 2 + 1);
    EXPECT_NEAR(s.x(), 10.0f, 1e-4f);
    EXPECT_FALSE(s.brain->isBlending());
  }
}

TEST(CameraBrain, switched_off_it_leaves_a_pose_set_by_hand_where_it_was_put) {
  BrainScene s;
  s.w.step(2);
  s.brain->setEnabled(false);
  s.cam->transform().setPosition({0.4f, 0.433f, -0.2879f});
  // A turn of about 15 degrees around the vertical axis.
  s.cam->transform().setRotation(Quat{0, -0.1333038f, 0, 0.9910752f});
  s.w.step(10);
  EXPECT_EQ(s.cam->transform().position(), (Vec3{0.4f, 0.433f, -0.2879f}));
  EXPECT_LT(Quat::angle(s.cam->transform().rotation(), Quat{0, -0.1333038f, 0, 0.9910752f}), 1e-3f);
  s.brain->setEnabled(true);
  s.w.step(1);
  // A was live before and still is, so the brain is back on it within a frame. The last test
  // covers the case where the live camera changed meanwhile.
  EXPECT_NEAR(s.x(), 0.0f, 1e-4f);
}

TEST(FreeLookCamera, orbits_its_target_by_the_axis_values_and_looks_at_it) {
  TestWorld w("camera-freelook");
  GameObject* player = w.make("Player");
  player->transform().setPosition({5, 0, 5});
  GameObject* rig = w.make("FreeLook");
  auto* fl = rig->addComponent<FreeLookCamera>();
  fl->setFollow(&player->transform());
  fl->setLookAt(&player->transform());
  // Each pair is height and radius, from the top orbit to the bottom one; the vertical axis runs
  // from 1 at the top through 0.5 to 0.
  fl->orbits = {{{4, 1}, {2, 3}, {0.5f, 1}}};

  struct Case {
    float x, y;
    Vec3 expected;  // offset from the target
  };
  // The horizontal axis is a heading in degrees: at 0 the camera sits on the target's -z side, at
  // 90 on its -x side. A vertical value of 0.75 lies halfway between top and middle, so height 3
  // and radius 2.
  const Case cases[] = {
      {0, 0.5f, {0, 2, -3}},
      {90, 0.5f, {-3, 2, 0}},
      {180, 0.5f, {0, 2, 3}},
      {0, 1.0f, {0, 4, -1}},
      {0, 0.0f, {0, 0.5f, -1}},
      {0, 0.75f, {0, 3, -2}},
  };
  for (const Case& c : cases) {
    fl->xAxis.value = c.x;
    fl->yAxis.value = c.y;
    fl->updateState(0);
    Vec3 off = fl->state().position - Vec3{5, 0, 5};
    EXPECT_NEAR(Vec3::distance(off, c.expected), 0.0f, 1e-4f) << "x " << c.x << " y " << c.y;
    Vec3 toTarget = (Vec3{5, 0, 5} - fl->state().position).normalized();
    EXPECT_GT(Vec3::dot(fl->state().rotation * Vec3::forward(), toTarget), 0.9999f);
    // The computed pose is also written to the rig's own transform, not just kept in the state.
    EXPECT_EQ(rig->transform().position(), fl->state().position);
  }
}

TEST(FreeLookCamera, input_moves_the_axes_at_their_speed_with_inversion_wrap_and_clamp) {
  TestWorld w("camera-axes");
  GameObject* rig = w.make("FreeLook");
  auto* fl = rig->addComponent<FreeLookCamera>();
  fl->xAxis.maxSpeed = 100;
  fl->xAxis.inputAxisValue = 1;
  // 100 degrees a second for half a second is 50; inverted, the next quarter second takes 25 back.
  fl->updateState(0.5f);
  EXPECT_NEAR(fl->xAxis.value, 50.0f, 1e-4f);
  fl->xAxis.invertInput = true;
  fl->updateState(0.25f);
  EXPECT_NEAR(fl->xAxis.value, 25.0f, 1e-4f);
  fl->xAxis.invertInput = false;
  // 170 plus 100 * 0.2 makes 190, which wraps to -170.
  fl->xAxis.value = 170;
  fl->updateState(0.2f);
  EXPECT_NEAR(fl->xAxis.value, -170.0f, 1e-3f) << "a heading wraps round";

  fl->xAxis.inputAxisValue = 0;
  fl->yAxis.inputAxisValue = 1;  // inverted by default: positive input lowers the camera
  fl->yAxis.maxSpeed = 1;
  fl->updateState(0.2f);
  // The axis starts at 0.5 and loses 1 * 0.2.
  EXPECT_NEAR(fl->yAxis.value, 0.3f, 1e-4f);
  fl->updateState(5.0f);
  EXPECT_FLOAT_EQ(fl->yAxis.value, 0.0f) << "the vertical axis stops at its ends";

  // A movement input is an amount: the same step for a long frame and a short one, none
  // while no time passes.
  fl->yAxis.inputAxisValue = 0;
  fl->xAxis.value = 0;
  // The amount is not cleared by an update, so it counts again on the next one: 10 degrees each
  // for a frame of 0.5 seconds and one of 0.001.
  fl->xAxis.inputAxisDelta = 6;
  fl->updateState(0.5f);
  EXPECT_NEAR(fl->xAxis.value, 10.0f, 1e-4f);
  fl->updateState(0.001f);
  EXPECT_NEAR(fl->xAxis.value, 20.0f, 1e-4f);
  fl->updateState(0);
  EXPECT_NEAR(fl->xAxis.value, 20.0f, 1e-4f) << "paused";
}

TEST(CameraCollider, pulls_the_camera_in_front_of_a_wall_between_it_and_the_target) {
  TestWorld w("camera-collider");
  GameObject* player = w.make("Player");
  player->transform().setPosition({0, 1, 0});
  GameObject* wall = w.make("Wall");
  wall->setLayer(Layers::kStructure);
  wall->transform().setPosition({0, 1, -2});
  wall->addComponent<BoxCollider>()->size = {10, 10, 0.2f};
  GameObject* glass = w.make("Glass");  // not structure: the camera looks through it
  glass->transform().setPosition({0, 1, -1});
  glass->addComponent<BoxCollider>()->size = {10, 10, 0.1f};

  GameObject* rig = w.make("FreeLook");
  auto* fl = rig->addComponent<FreeLookCamera>();
  fl->setFollow(&player->transform());
  // All three orbits are alike, so the vertical axis has no effect and the unobstructed camera
  // sits at z = -4, behind both the glass and the wall.
  fl->orbits = {{{0, 4}, {0, 4}, {0, 4}}};
  auto* col = rig->addComponent<CameraCollider>();
  col->radius = 0.2f;
  w.step(1);

  fl->updateState(0);
  EXPECT_TRUE(col->isObstructed());
  // The wall's near face is at z = -1.9; the camera's sphere stops 0.2 m short of it.
  EXPECT_NEAR(fl->state().position.z, -1.7f, 0.02f);
  EXPECT_NEAR(fl->state().position.y, 1.0f, 1e-3f);

  // Turned away from the wall the full radius comes back.
  fl->xAxis.value = 180;
  fl->updateState(0);
  // The obstruction is worked out anew with each update, so nothing lingers from the previous
  // heading.
  EXPECT_FALSE(col->isObstructed());
  EXPECT_NEAR(fl->state().position.z, 4.0f, 1e-3f);

  col->setEnabled(false);
  fl->xAxis.value = 0;
  fl->updateState(0);
  // With the collider off the camera goes back to its full radius, even though the wall stands in
  // between.
  EXPECT_NEAR(fl->state().position.z, -4.0f, 1e-3f);
}

// A wall right behind the target, nearer than the camera's sphere is wide or just wider: the
// camera comes in as far as it must, but never so far that its near plane (reaching 0.155 m
// from it) pokes through the wall, and never past the target.
TEST(CameraCollider, a_wall_just_behind_the_target_keeps_the_camera_on_the_targets_side) {
  struct Case {
    float wallFace;  // metres behind the target
    float cameraAt;  // where the camera ends up, metres behind the target
  };
  // The camera ends 0.2 m short of the wall's face but no nearer than the target itself: a face at
  // 0.25 gives 0.05, while 0.10 and 0.15 would go negative and give 0.
  for (const Case& c : {Case{0.10f, 0.0f}, Case{0.15f, 0.0f}, Case{0.25f, 0.05f}, Case{0.4f, 0.2f}, Case{2.0f, 1.8f}}) {
    TestWorld w("camera-close-wall");
    GameObject* target = w.make("Target");
    target->transform().setPosition({0, 1, 0});
    GameObject* wall = w.make("Wall");
    wall->setLayer(Layers::kStructure);
    // The box is 0.2 m thick, so its centre lies 0.1 m behind the wanted face.
    wall->transform().setPosition({0, 1, -c.wallFace - 0.1f});
    wall->addComponent<BoxCollider>()->size = {10, 10, 0.2f};
    auto* fl = w.make("FreeLook")->addComponent<FreeLookCamera>();
    fl->setFollow(&target->transform());
    fl->orbits = {{{0, 4}, {0, 4}, {0, 4}}};
    auto* col = fl->gameObject().addComponent<CameraCollider>();
    w.step(1);
    fl->updateState(0);
    EXPECT_TRUE(col->isObstructed()) << c.wallFace;
    EXPECT_NEAR(fl->state().position.z, -c.cameraAt, 0.02f) << c.wallFace;
    // For a face at 0.25 the camera may go back no further than z = -0.095. For one at 0.10 the
    // minimum picks the face distance itself, which makes the limit the target.
    EXPECT_GE(fl->state().position.z, 0.0f - c.wallFace + std::min(0.155f, c.wallFace)) << c.wallFace;
    // When the camera sits on the target there is no direction left between the two, so the
    // heading has to come from the orbit.
    EXPECT_NEAR(fl->state().rotation.eulerAngles().y, 0.0f, 0.5f) << "the view keeps the orbit's direction";
  }
}

TEST(CameraBrain, a_destroyed_live_camera_is_blended_away_from_not_cut) {
  BrainScene s;
  s.brain->defaultBlendTime = 1;
  s.w.step(1);
  s.w.engine.destroy(&s.a->gameObject());
  s.w.step(2);
  EXPECT_EQ(s.brain->activeVirtualCamera(), s.b);
  EXPECT_TRUE(s.brain->isBlending());
  // Two frames into a 1 second blend the camera has barely left A's place, although A no longer
  // exists; a cut would already show 10.
  EXPECT_LT(s.x(), 2.0f);
  s.w.step(60);
  EXPECT_NEAR(s.x(), 10.0f, 1e-4f);
}

TEST(CameraBrain, back_on_after_a_pose_by_hand_it_blends_from_that_pose) {
  BrainScene s;
  s.brain->defaultBlendTime = 1;
  s.w.step(1);
  s.brain->setEnabled(false);
  s.cam->transform().setPosition({-20, 2, 0});
  // B overtakes A's priority of 10 while nothing is driving the camera.
  s.b->priority = 20;  // the live camera changes while the brain is off
  s.w.step(1);
  s.brain->setEnabled(true);
  s.w.step(1);
  // The way from -20 to 10 has only begun. A cut would show 10, and a blend starting from A's pose
  // would be near 0.
  EXPECT_LT(s.x(), -15.0f);
  s.w.step(60);
  EXPECT_NEAR(s.x(), 10.0f, 1e-4f);
}
