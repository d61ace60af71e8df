/*
 * Drives a ThirdPersonCam frame by frame and checks what it leaves in the fixture's recorders, the
 * animator, the materials and the scene. A test sets input or flags, steps the world and then
 * reads moves, animator bools, layer weights or the controller's own fields. Results worked out
 * per frame need a w.step() after the change, while calls such as SetSanity or DrawPhone show
 * their effect at once. giveModel() has to come before third-person walking or hanging a prop on a
 * bone. SenpaiWorld extends the fixture with a second character and an overlay, and
 * RecordingAnimator replaces the animator where the names of faded states matter.
 */
#include <gtest/gtest.h>

#include "core/DeskScript.h"

#include <cmath>
#include <optional>
#include <set>

#include "core/GameScript.h"
#include "core/GameServices.h"
#include "platform/anim/HumanoidBones.h"
#include "support/RecordingServices.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/DecalProjector.h"
#include "platform/ui/Image.h"
#include "platform/ui/OnScreenJoystick.h"
#include "player/PlayerMovement.h"
#include "tests/player/PlayerWorld.h"

using namespace hv;
using hvtest::PlayerWorld;
using Level = ThirdPersonCam::BloodSplatterlevel;

namespace {

// ---- movement ------------------------------------------------------------------------------

TEST_F(PlayerWorld, a_stick_just_inside_the_dead_zone_neither_moves_nor_turns_and_clears_move_bool) {
  // Third-person walking needs a model, so without this line the stick would do nothing and the
  // later checks would prove nothing.
  giveModel();
  stick({0, 1});
  w.step();
  ASSERT_TRUE(animator->getBool("MoveBool"));
  const std::size_t moved = moveCount();
  const float facing = yaw();

  // 0.0707 on both axes is just under 0.1 in length.
  stick({0.0707f, 0.0707f});
  // With the camera swung to 120 degrees, a stick that still counted would pull the body round, so
  // an unchanged yaw shows that the dead zone stops turning as well as walking.
  mainCamera->transform().setEulerAngles({0, 120, 0});
  w.step(5);
  EXPECT_EQ(moveCount(), moved);
  EXPECT_NEAR(yaw(), facing, 1e-4f);
  EXPECT_FALSE(animator->getBool("MoveBool"));
  EXPECT_FALSE(tpc->isMoving);

  // The edge itself already walks.
  stick({0.1f, 0});
  w.step();
  // A length of exactly 0.1 counts as a lean, and one frame of walking makes exactly one move
  // call.
  EXPECT_EQ(moveCount(), moved + 1);
  EXPECT_TRUE(animator->getBool("MoveBool"));
}

// Running takes the key or the button, and crouching, love-sickness or pulling a corpse each
// cancel it. The phone camera then swaps the third-person pair of speeds, 1.5 and 4, for the
// first-person pair, 1 and 2.5. Each case writes all six inputs, so nothing carries over from the
// case before.
TEST_F(PlayerWorld, speed_follows_run_crouch_love_sickness_pulling_and_the_phone_camera) {
  giveModel();
  struct Case {
    const char* what;
    bool runKey, runButton, crouching, loveSick, pulling, phoneCamera;
    float speed;
    bool running;
  };
  const Case cases[] = {
      {"walking", false, false, false, false, false, false, 1.5f, false},
      {"run key", true, false, false, false, false, false, 4.0f, true},
      {"sprint button", false, true, false, false, false, false, 4.0f, true},
      {"crouching forces walking", true, false, true, false, false, false, 1.5f, false},
      {"love-sick forces walking", true, true, false, true, false, false, 1.5f, false},
      {"pulling ignores the key", true, false, false, false, true, false, 1.5f, false},
      {"pulling ignores the button", false, true, false, false, true, false, 1.5f, false},
      {"phone camera walk", false, false, false, false, false, true, 1.0f, false},
      {"phone camera run", true, false, false, false, false, true, 2.5f, true},
  };
  // These are references into the hands component and the phone, so assigning to them in the loop
  // changes what the controller reads.
  bool& pulling = hands().isPullingACorpse;
  bool& phoneCamera = phone->camera;
  stick({0, 1});
  for (const Case& c : cases) {
    dev.setKey(Key::LeftShift, c.runKey);
    tpc->runButtonHeld = c.runButton;
    tpc->isCrouching = c.crouching;
    tpc->isLoveSick = c.loveSick;
    pulling = c.pulling;
    phoneCamera = c.phoneCamera;
    w.step();
    EXPECT_FLOAT_EQ(tpc->currentSpeed, c.speed) << c.what;
    EXPECT_EQ(tpc->isRunning, c.running) << c.what;
    // The motor is grounded, so the move holds no fall and its length is speed times frame time:
    // walking at 1.5 for a 60th of a second gives 0.025.
    EXPECT_NEAR(lastMove().length(), c.speed * dt(), 1e-5f) << c.what;
    if (!c.phoneCamera) {
      EXPECT_EQ(animator->getBool("Run"), c.running) << c.what;
    }
    // A frame with the key up separates the cases, so the next one that wants the key gets a fresh
    // press.
    dev.setKey(Key::LeftShift, false);
    w.step();
  }
  // The console's speed command sets the third-person walk and a run four times as fast.
  pulling = phoneCamera = false;
  // A leftover crouch or love-sickness would force walking, and a leftover phone camera would pick
  // the first-person speeds; either would hide the new run speed of 2 times 4.
  tpc->isCrouching = tpc->isLoveSick = false;
  tpc->SetSpeed(2);
  dev.setKey(Key::LeftShift, true);
  w.step();
  EXPECT_FLOAT_EQ(tpc->currentSpeed, 8.0f);
  EXPECT_FLOAT_EQ(tpc->movementSpeedValues.walkSpeedThirdPerson, 2.0f);
  EXPECT_FLOAT_EQ(tpc->movementSpeedValues.walkSpeedFirstPerson, 1.0f);
}

TEST_F(PlayerWorld, the_character_turns_toward_the_camera_relative_yaw_and_walks_along_it_at_once) {
  giveModel();
  mainCamera->transform().setEulerAngles({0, 90, 0});
  stick({0, 1});  // straight ahead of a camera looking along +X
  w.step();
  // The step goes the camera's way from the first frame, while the body is still turning.
  Vec3 first = lastMove().normalized();
  EXPECT_NEAR(first.x, 1.0f, 1e-4f);
  EXPECT_NEAR(first.z, 0.0f, 1e-4f);
  // One frame turns the body part of the way: it has left 0 but not reached 90.
  EXPECT_GT(yaw(), 0.0f);
  EXPECT_LT(yaw(), 90.0f);
  w.step(60);
  EXPECT_NEAR(yaw(), 90.0f, 0.05f);

  // Stick left of a camera at 90 degrees: the world heading is 0.
  stick({-1, 0});
  w.step(60);
  // The yaw can settle a hair below 360 instead of at 0. deltaAngle treats 359.99 and 0 as 0.01
  // apart, where a plain difference would fail.
  EXPECT_NEAR(std::fabs(deltaAngle(yaw(), 0.0f)), 0.0f, 0.05f);
  Vec3 v = lastMove().normalized();
  EXPECT_NEAR(v.z, 1.0f, 1e-4f);
}

TEST_F(PlayerWorld, on_phones_the_on_screen_stick_walks_when_it_leans_further_than_move) {
  // Set before the second controller exists, because the fixture's own one has already run its
  // first frame under the default device class.
  w.engine.environment().deviceClass = DeviceClass::Handheld;
  GameObject* controls = w.make("MobileControls");
  auto* knob = w.make("Knob", &controls->transform())->addComponent<OnScreenJoystick>();
  knob->movementRange = 50;
  GameObject* player2 = w.make("Player2");
  // Both controllers share one motor, so the fixture's is switched off to leave the new one as the
  // sole source of moves.
  player->setActive(false);
  auto* phoneTpc = player2->addComponent<ThirdPersonCam>();
  phoneTpc->controller = motor;
  phoneTpc->cam = mainCamera->ref();
  phoneTpc->mcontrols = controls->ref();
  phoneTpc->anim = std::make_shared<AnimatorLink>(w.make("Model2", &player2->transform())->addComponent<Animator>());
  w.step();
  EXPECT_TRUE(controls->activeSelf());  // shown on a handheld device

  PointerEventData e;
  e.pointerId = 4;
  e.pressPosition = {0, 0};
  knob->onPointerDown(e);
  // A drag of 50 from the press point over a range of 50 is a full lean to the right, length 1.
  // The gamepad leans 0.5 forward, so the longer on-screen lean wins and the step goes along +X
  // instead of +Z.
  e.position = {50, 0};  // full right
  knob->onDrag(e);
  stick({0, 0.5f});
  w.step();
  Vec3 v = lastMove().normalized();
  EXPECT_NEAR(v.x, 1.0f, 1e-4f);
  stick({0, 0});
  // With the gamepad centred and the knob let go, neither source leans, so a move after this would
  // mean the knob had kept its last value.
  knob->onPointerUp(e);
  const std::size_t moved = moveCount();
  w.step();
  EXPECT_EQ(moveCount(), moved);
}

TEST_F(PlayerWorld, on_a_desktop_the_on_screen_controls_are_hidden) {
  GameObject* controls = w.make("MobileControls");
  GameObject* look = w.make("LookPad");
  GameObject* run = w.make("SprintButton");
  GameObject* player2 = w.make("Player2");
  // A new controller is needed because the fixture's has already had its first frame with these
  // three references empty. The device class is left at the world's default.
  auto* desk = player2->addComponent<ThirdPersonCam>();
  desk->mcontrols = controls->ref();
  desk->mlook = look->ref();
  desk->mrun = run->ref();
  w.step();
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_FALSE(look->activeSelf());
  EXPECT_FALSE(run->activeSelf());
}

TEST_F(PlayerWorld, the_character_turns_level_toward_the_npc_it_talks_to_at_four_radians_a_second) {
  std::optional<Vec3>& npc = actions->talking;
  npc = Vec3{5, 0, 0};
  w.step();
  // Four radians a second over a 60th of a second is 0.0667 radians, about 3.8 degrees for the
  // first frame.
  EXPECT_NEAR(yaw(), 4 * dt() * kRad2Deg, 1e-3f);
  // Thirty more frames allow two radians, more than the 90 degrees (1.57 radians) needed, so the
  // check also shows that the turn stops on the target without overshooting.
  w.step(30);
  EXPECT_NEAR(yaw(), 90.0f, 1e-2f);
  // Someone taller is faced without tipping the body back.
  npc = Vec3{0, 1.2f, 5};
  w.step(90);
  EXPECT_NEAR(yaw(), 0.0f, 0.5f);
  EXPECT_NEAR(player->transform().forward().y, 0.0f, 1e-5f);
  player->transform().setEulerAngles({0, 0, 0});
  // With nobody to talk to, the yaw set by hand has to stay as it is.
  npc.reset();
  w.step(3);
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
}

TEST_F(PlayerWorld, the_character_turns_round_to_someone_straight_behind_it_along_the_x_axis) {
  player->transform().setEulerAngles({0, 90, 0});
  // The target lies exactly 180 degrees from the facing, where two opposite directions name no
  // single axis to turn about. The turn still has to happen in the level plane. Half a turn at
  // four radians a second takes about 0.79 seconds, or 48 frames, so 60 are enough.
  actions->talking = player->transform().position() + Vec3{-5, 0, 0};
  w.step(60);
  EXPECT_NEAR(deltaAngle(yaw(), 270.0f), 0.0f, 0.5f);
}

TEST_F(PlayerWorld, the_prey_is_faced_at_ten_radians_a_second_only_where_the_scene_asks_for_it) {
  actions->prey = Vec3{-3, 0, 0};
  // A prey position alone changes nothing: lookAtPrey is still off for these frames.
  w.step(3);
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
  tpc->lookAtPrey = true;
  w.step();
  // Ten radians a second gives about 9.5 degrees a frame. The prey is on the left, so the yaw may
  // read about 350.5, and deltaAngle turns that into the signed -9.5.
  EXPECT_NEAR(deltaAngle(0.0f, yaw()), -10 * dt() * kRad2Deg, 1e-3f);
}

TEST_F(PlayerWorld, turning_takes_the_short_way_round) {
  giveModel();
  player->transform().setEulerAngles({0, 350, 0});
  stick({0, 1});
  mainCamera->transform().setEulerAngles({0, 10, 0});
  w.step();
  // From 350 to 10 is 20 degrees forward through north, not 340 back.
  const float d = deltaAngle(350.0f, yaw());
  // Turning the long way would make this difference negative, and finishing within one frame would
  // make it 20.
  EXPECT_GT(d, 0.0f);
  EXPECT_LT(d, 20.0f);
}

TEST_F(PlayerWorld, nothing_walks_while_halted_picking_up_killing_or_busy_and_the_bools_drop) {
  giveModel();
  bool& killing = hands().isKillingAPerson;
  bool& cleaning = hands().isCleaningTheFloor;
  bool& secondary = hands().secondaryContiniousActivity;
  stick({0, 1});
  dev.setKey(Key::LeftShift, true);
  // The flags live on two different components; pointers let one loop test them all, with the
  // stick and the run key held throughout.
  bool* flags[] = {&tpc->halted, &tpc->isPickingUpItem, &killing, &cleaning, &secondary};
  for (bool* flag : flags) {
    *flag = false;
    // Each round first proves that the player walks and runs with the flag clear, so the stop that
    // follows can be put down to that one flag.
    w.step();
    ASSERT_TRUE(animator->getBool("MoveBool"));
    ASSERT_TRUE(animator->getBool("Run"));
    const std::size_t moved = moveCount();
    *flag = true;
    w.step();
    EXPECT_EQ(moveCount(), moved);
    EXPECT_FALSE(animator->getBool("MoveBool"));
    EXPECT_FALSE(animator->getBool("Run"));
    *flag = false;
  }
}

TEST_F(PlayerWorld, without_a_model_the_third_person_loop_does_not_walk_but_the_phone_camera_does) {
  bool& phoneCamera = phone->camera;
  stick({0, 1});
  // The stick leans forward and the motor is grounded, so an empty list means that the missing
  // model alone kept the walk from happening.
  w.step(3);
  EXPECT_EQ(moveCount(), 0u);
  phoneCamera = true;
  tpc->halted = true;  // the camera modes do not ask
  w.step();
  EXPECT_EQ(moveCount(), 1u);
  EXPECT_NEAR(yaw(), 0.0f, 1e-4f);
}

TEST_F(PlayerWorld, gravity_is_a_constant_fall_speed_only_when_not_grounded_and_not_muted) {
  motor->grounded = true;
  // On the ground the controller makes no move call at all, not even one of zero length.
  w.step(3);
  EXPECT_TRUE(motor->moves.empty());
  motor->grounded = false;
  w.step(3);
  ASSERT_EQ(motor->moves.size(), 3u);
  for (const Vec3& m : motor->moves) {
    // The fall is 9.81 units a second, so a frame adds 0.1635 downward, the same on the third
    // frame as on the first.
    EXPECT_NEAR(m.y, -9.81f * dt(), 1e-5f);
    EXPECT_FLOAT_EQ(m.y, motor->moves.front().y);  // no acceleration
    EXPECT_EQ(m.x, 0.0f);
  }
  // Muting stops the fall as well as the walk: the motor is still off the ground here, yet the
  // count stays at three until the player is unmuted.
  tpc->MutePlayer(true);
  EXPECT_TRUE(tpc->halted);
  w.step(3);
  EXPECT_EQ(motor->moves.size(), 3u);
  tpc->MutePlayer(false);
  w.step();
  EXPECT_EQ(motor->moves.size(), 4u);
}

TEST_F(PlayerWorld, crouch_key_toggles_crouching_unless_busy_and_only_while_the_controller_is_enabled) {
  giveModel();
  bool& busy = hands().isPerformingASpecialAction;
  // One frame with the key down and one with it up make a single press, so calling this twice
  // gives two separate toggles.
  auto press = [&](Key k) {
    dev.setKey(k, true);
    w.step();
    dev.setKey(k, false);
    w.step();
  };
  press(Key::C);
  EXPECT_TRUE(tpc->isCrouching);
  EXPECT_TRUE(animator->getBool("Crouch"));
  busy = true;
  // The press while busy is dropped, not saved: crouching stays on after the busy flag clears.
  press(Key::C);
  EXPECT_TRUE(tpc->isCrouching);
  busy = false;

  // Another reader's copy still hears the key while the controller's is off.
  PlayerMovement other(w.engine);
  other.Enable();
  int otherCrouches = 0;
  other.PlayerMovementMap().Crouch().onPerformed([&](const InputActionContext&) { otherCrouches++; });
  tpc->setEnabled(false);
  press(Key::C);
  EXPECT_TRUE(tpc->isCrouching);
  EXPECT_EQ(otherCrouches, 1);
  tpc->setEnabled(true);
  // The press made while the controller was off left crouching on, so this one toggles it off. Had
  // that press been stored, the state would come out the other way round.
  press(Key::C);
  EXPECT_FALSE(tpc->isCrouching);
  EXPECT_EQ(otherCrouches, 2);
  // Called when the player already stands, it must leave the bool off and not toggle it.
  tpc->DisableCrouchIfCrouching();
  EXPECT_FALSE(animator->getBool("Crouch"));
}

TEST_F(PlayerWorld, ctrl_pressed_while_f_is_held_asks_the_hub_for_a_screenshot) {
  int& shots = hud->screenshots;
  dev.setKey(Key::LeftCtrl, true);  // ctrl first, then F: no chord
  w.step();
  dev.setKey(Key::F, true);
  w.step();
  EXPECT_EQ(shots, 0);
  // F stays held while Ctrl is let go and pressed again. It is the Ctrl press under a held F that
  // completes the chord, so the order of the keys decides.
  dev.setKey(Key::LeftCtrl, false);
  w.step();
  dev.setKey(Key::LeftCtrl, true);
  w.step();
  EXPECT_EQ(shots, 1);
}

// ---- sanity ------------------------------------------------------------------------------

TEST_F(PlayerWorld, sanity_is_clamped_and_insanity_starts_below_sixty) {
  std::vector<int>& shown = hud->sanityShown;
  struct Case {
    float set, stored;
    bool insane;
  };
  // The stored value is clamped to 0 to 100 and keeps its fraction. The limit is tested on that
  // value, so 59.9 is insane and 60 is not, while the HUD gets the whole number, 59.
  const Case cases[] = {{130, 100, false}, {-5, 0, true}, {59.9f, 59.9f, true}, {60, 60, false}, {100, 100, false}};
  for (const Case& c : cases) {
    tpc->SetSanity(c.set);
    EXPECT_FLOAT_EQ(tpc->Sanity(), c.stored) << c.set;
    EXPECT_EQ(tpc->IsInsane(), c.insane) << c.set;
    EXPECT_EQ(shown.back(), static_cast<int>(c.stored)) << c.set;
  }
  tpc->SetSanity(50);
  // 50 less 70 would be -20 and ends at 0; raising that by 250 ends at 100. Both helpers keep to
  // the same limits as SetSanity.
  tpc->LowerSanity(70);
  EXPECT_FLOAT_EQ(tpc->Sanity(), 0.0f);
  tpc->RaiseSanity(250);
  EXPECT_FLOAT_EQ(tpc->Sanity(), 100.0f);
}

TEST_F(PlayerWorld, the_sanity_decal_shows_below_fifty_once_the_character_is_ready) {
  auto* decal = w.make("SanityDecal")->addComponent<DecalProjector>();
  decal->setEnabled(false);
  tpc->sanityProjector = Ref<DecalProjector>(decal);
  tpc->SetSanity(10);
  EXPECT_FALSE(decal->enabled());  // not ready yet: the model has no head to paint
  tpc->characterReadyForAnimation = true;
  // The decal is judged when sanity is set, so the value is set again once the character is ready.
  // The limit is strict: 49.9 shows it and 50 hides it.
  tpc->SetSanity(49.9f);
  EXPECT_TRUE(decal->enabled());
  tpc->SetSanity(50);
  EXPECT_FALSE(decal->enabled());
}

// ---- layers -------------------------------------------------------------------------------

TEST_F(PlayerWorld, sanity_layers_follow_their_formulas_and_the_upper_body_one_yields_to_busy_hands) {
  giveModel();
  bool& busy = hands().isPerformingASpecialAction;
  bool& pauseOpen = pauseMenu->open;
  bool& phoneOut = phone->out;
  bool& phoneCamera = phone->camera;
  tpc->SetSanity(45);
  struct Case {
    const char* what;
    bool busy, pauseOpen, phoneOut, phoneCamera;
    float upper;
  };
  // Sanity 45 is 55 short of 100. The whole-body layer takes that over 100, giving 0.55, and the
  // upper-body layer takes it over 110, giving 0.5.
  const float upper = 55.0f / 110.0f;
  // Busy hands switch the upper-body layer off, except while the pause menu is open or the phone
  // is out. The last case shows that the phone camera takes that exception away again.
  const Case cases[] = {
      {"free", false, false, false, false, upper},
      {"busy", true, false, false, false, 0},
      {"busy under the pause menu", true, true, false, false, upper},
      {"busy with the phone raised", true, false, true, false, upper},
      {"busy with the phone camera", true, false, true, true, 0},
  };
  for (const Case& c : cases) {
    busy = c.busy;
    pauseOpen = c.pauseOpen;
    phoneOut = c.phoneOut;
    phoneCamera = c.phoneCamera;
    w.step();
    EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kLowSanityUpper), c.upper, 1e-5f) << c.what;
    EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kLowSanity), 0.55f, 1e-5f) << c.what;
  }
  // At the lowest sanity the whole-body layer is full, while the upper-body one stops at 100 over
  // 110, about 0.91.
  tpc->SetSanity(0);
  busy = false;
  w.step();
  EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kLowSanityUpper), 100.0f / 110.0f, 1e-5f);
  EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kLowSanity), 1.0f, 1e-5f);
}

TEST_F(PlayerWorld, the_equip_weight_falls_by_four_a_second_and_drives_its_layer) {
  giveModel();
  tpc->SetEquipToolWeight(1.7f);
  // A weight above 1 is cut to 1 when set. The next frame takes off 4 times 1/60, leaving about
  // 0.933.
  EXPECT_FLOAT_EQ(tpc->EquipToolWeight(), 1.0f);
  w.step();
  EXPECT_NEAR(tpc->EquipToolWeight(), 1.0f - 4 * dt(), 1e-5f);
  EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kEquipTool), 1.0f - 4 * dt(), 1e-5f);
  // The weight is used up after 15 frames, so the rest of these 20 show that it stops at 0 and
  // does not go negative.
  w.step(20);
  EXPECT_EQ(tpc->EquipToolWeight(), 0.0f);
  EXPECT_EQ(animator->layerWeight(PlayerAnimatorLayers::kEquipTool), 0.0f);
}

TEST_F(PlayerWorld, the_selfie_weight_blends_from_point_eight_to_one_and_drops_if_the_camera_closed) {
  giveModel();
  bool& phoneCamera = phone->camera;
  phoneCamera = true;
  tpc->OnSelfieCameraOpened(true);
  EXPECT_FLOAT_EQ(tpc->SelfieCameraModeWeight(), 0.8f);
  w.step(40);
  // After two thirds of a second the blend is within 0.01 of full; the wide tolerance allows for
  // an approach that has not quite arrived.
  EXPECT_NEAR(tpc->SelfieCameraModeWeight(), 1.0f, 0.01f);
  EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kSelfie), tpc->SelfieCameraModeWeight(), 1e-5f);

  tpc->OnSelfieCameraOpened(true);
  // The phone camera goes away without OnSelfieCameraOpened(false) being called, so the per-frame
  // update has to notice it and drop the weight.
  phoneCamera = false;
  w.step(40);
  EXPECT_EQ(tpc->SelfieCameraModeWeight(), 0.0f);
  tpc->OnSelfieCameraOpened(true);
  // Closing through the call clears the weight at once, with no frame in between.
  tpc->OnSelfieCameraOpened(false);
  EXPECT_EQ(tpc->SelfieCameraModeWeight(), 0.0f);
}

// ---- senpai --------------------------------------------------------------------------------

struct SenpaiWorld : PlayerWorld {
  GameObject* senpai = nullptr;
  Image* overlay = nullptr;
  // The base SetUp runs first because the model and the references need its controller. No frame
  // is stepped after the overlay is wired, so a test starts with its alpha still at 0.7.
  void SetUp() override {
    PlayerWorld::SetUp();
    giveModel();
    senpai = w.make("Senpai");
    overlay = w.make("LoveSickBackground")->addComponent<Image>();
    overlay->color.a = 0.7f;
    tpc->senpaiTransform = senpai->ref();
    tpc->loveSickBackground = Ref<Image>(overlay);
  }
  // The player stands at the origin, so a position on the x axis is the distance between the two.
  void senpaiAt(float metres) { senpai->transform().setPosition({metres, 0, 0}); }
};

TEST_F(SenpaiWorld, exactly_two_metres_counts_as_near_with_a_clear_overlay) {
  struct Case {
    float distance;
    bool near;
    float alpha;
  };
  // Within two metres the alpha is 0.2 for each metre closer than two: 1 metre gives 0.2 and 0
  // gives 0.4. Two metres itself still counts as near although its alpha is 0.
  const Case cases[] = {{2.0f, true, 0.0f}, {1.0f, true, 0.2f}, {0.0f, true, 0.4f}, {2.01f, false, 0.0f}, {8.0f, false, 0.0f}};
  for (const Case& c : cases) {
    senpaiAt(c.distance);
    // An alpha that no case expects is put in before each frame, so a right value afterwards must
    // have been written in that frame.
    overlay->color.a = 0.9f;
    w.step();
    EXPECT_EQ(tpc->isLoveSick, c.near) << c.distance;
    EXPECT_NEAR(overlay->color.a, c.alpha, 1e-5f) << c.distance;
  }
}

TEST_F(SenpaiWorld, shyness_rises_and_falls_by_frame_time_and_drives_both_shy_layers_when_free) {
  bool& busy = hands().isPerformingASpecialAction;
  senpaiAt(1.0f);
  // Shyness grows by frame time, so 30 frames bring it to 0.5. The next 60 would take it to 1.5,
  // and it stops at 1.
  w.step(30);
  EXPECT_NEAR(tpc->ShyLevel(), 30 * dt(), 1e-4f);
  EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kShy), tpc->ShyLevel(), 1e-5f);
  EXPECT_NEAR(animator->layerWeight(PlayerAnimatorLayers::kShyFace), tpc->ShyLevel(), 1e-5f);
  w.step(60);
  EXPECT_FLOAT_EQ(tpc->ShyLevel(), 1.0f);
  busy = true;
  w.step();
  // Busy hands zero the two layers but leave the level itself full, so the fall checked below
  // starts from 1.
  EXPECT_EQ(animator->layerWeight(PlayerAnimatorLayers::kShy), 0.0f);
  EXPECT_EQ(animator->layerWeight(PlayerAnimatorLayers::kShyFace), 0.0f);
  busy = false;
  senpaiAt(3.0f);
  // Fifteen frames out of range take off a quarter of a second, leaving 0.75.
  w.step(15);
  EXPECT_NEAR(tpc->ShyLevel(), 1.0f - 15 * dt(), 1e-4f);
  EXPECT_FALSE(tpc->isLoveSick);
}

TEST_F(SenpaiWorld, without_a_senpai_or_an_overlay_nothing_changes_and_the_other_mode_clears_the_overlay) {
  tpc->isLoveSick = true;
  // With no one to measure against, the update must leave the hand-set flag and the overlay alone.
  tpc->senpaiTransform.reset();
  w.step(5);
  EXPECT_TRUE(tpc->isLoveSick);
  EXPECT_FLOAT_EQ(overlay->color.a, 0.7f);
  tpc->YangireModeLoveBG();
  EXPECT_FALSE(tpc->isLoveSick);
  EXPECT_EQ(overlay->color.a, 0.0f);
}

// ---- blood -------------------------------------------------------------------------------

TEST_F(PlayerWorld, each_blood_level_sets_its_dirtiness_on_every_blood_material) {
  auto a = hvtest::clothes();
  auto b = hvtest::clothes();
  tpc->AssignBloodSplatterMaterials({a, b});
  struct Case {
    Level level;
    float dirt;
  };
  // The levels are out of order, so the dirt has to go down as well as up. Zero comes after
  // Medium, which shows that 0.0 is written and not merely left from the start.
  const Case cases[] = {{Level::Low, 0.3f}, {Level::High, 0.5f}, {Level::Medium, 0.4f}, {Level::Zero, 0.0f}};
  for (const Case& c : cases) {
    tpc->SetBloodSplatter(c.level);
    EXPECT_EQ(tpc->bloodSplatterlevel, c.level);
    EXPECT_FLOAT_EQ(a->getFloat("_Dirtiness", -1), c.dirt);
    EXPECT_FLOAT_EQ(b->getFloat("_Dirtiness", -1), c.dirt);
  }
  tpc->SetBloodSplatter(Level::Medium);
  // A value outside the named levels is ignored: both the stored level and the dirt on the
  // materials stay at Medium.
  tpc->SetBloodSplatter(static_cast<Level>(7));
  EXPECT_EQ(tpc->bloodSplatterlevel, Level::Medium);
  EXPECT_FLOAT_EQ(a->getFloat("_Dirtiness", -1), 0.4f);
}

TEST_F(PlayerWorld, blood_set_before_the_materials_exist_is_kept_and_shown_when_they_arrive) {
  tpc->SetBloodSplatter(Level::High);
  // The display is off until materials arrive, but the level is stored, and assigning materials
  // applies it to them.
  EXPECT_FALSE(tpc->isBloodOn);
  EXPECT_EQ(tpc->bloodSplatterlevel, Level::High);
  auto m = hvtest::clothes();
  tpc->AssignBloodSplatterMaterials({m});
  EXPECT_TRUE(tpc->isBloodOn);
  EXPECT_FLOAT_EQ(m->getFloat("_Dirtiness", -1), 0.5f);

  // With the display on but no materials the level is still recorded for the next ones.
  tpc->AssignBloodSplatterMaterials({});
  // The list is empty here, so m keeps its 0.5 until it is assigned again, and then takes the 0.3
  // recorded meanwhile.
  tpc->SetBloodSplatter(Level::Low);
  EXPECT_EQ(tpc->bloodSplatterlevel, Level::Low);
  tpc->AssignBloodSplatterMaterials({m});
  EXPECT_FLOAT_EQ(m->getFloat("_Dirtiness", -1), 0.3f);
}

// ---- props ---------------------------------------------------------------------------------

int countNamed(Engine& e, const char* name) { return static_cast<int>(e.findAllNamed(name).size()); }

TEST_F(PlayerWorld, props_are_made_once_on_their_bone_and_a_request_matching_the_state_does_nothing) {
  giveModel();
  // Hiding a prop that was never shown matches the current state, so it must not create one just
  // to switch it off.
  tpc->DrawNotebookInHands(false);
  tpc->DrawBag(false);
  EXPECT_EQ(countNamed(w.engine, "NotebookHeldTwoHandsPrefab"), 0);
  EXPECT_EQ(countNamed(w.engine, "BagWorn"), 0);
  EXPECT_FALSE(tpc->notebookInstantiated);
  EXPECT_FALSE(tpc->bagInstantiated);

  tpc->DrawPhone(true);
  ASSERT_TRUE(tpc->phoneObject.alive());
  GameObject* phone = tpc->phoneObject.get();
  EXPECT_EQ(phone->transform().parent()->gameObject().name(), hv::humanoid::kRightHand);
  tpc->DrawPhone(true);
  EXPECT_EQ(countNamed(w.engine, "PhonePrefab"), 1);
  EXPECT_TRUE(tpc->usingPhone);
  // Putting the phone away deactivates the object and keeps it, so drawing it again gives back the
  // same pointer.
  tpc->DrawPhone(false);
  EXPECT_FALSE(phone->activeSelf());
  tpc->DrawPhone(true);
  EXPECT_TRUE(phone->activeSelf());
  EXPECT_EQ(tpc->phoneObject.get(), phone);

  tpc->DrawBag(true);
  ASSERT_TRUE(tpc->bagObject.alive());
  EXPECT_EQ(tpc->bagObject->transform().parent()->gameObject().name(), hv::humanoid::kUpperChest);
  EXPECT_TRUE(tpc->bagInstantiated);

  tpc->DrawNotebookInHands(true);
  // The bag hangs on the upper chest and not in a hand, so it stays while the phone and the
  // notebook go.
  tpc->HideAllObjectsInHand();
  EXPECT_FALSE(tpc->usingPhone);
  EXPECT_FALSE(tpc->usingNotebook);
  EXPECT_TRUE(tpc->usingBag);
}

TEST_F(PlayerWorld, without_a_model_no_prop_is_made_and_the_request_is_not_remembered) {
  tpc->DrawPhone(true);
  EXPECT_FALSE(tpc->phoneObject.alive());
  EXPECT_FALSE(tpc->usingPhone);
  // The failed request left usingPhone off, so asking again counts as a change and makes the prop
  // now that there is a hand to hold it.
  giveModel();
  tpc->DrawPhone(true);
  EXPECT_TRUE(tpc->phoneObject.alive());
  EXPECT_TRUE(tpc->usingPhone);
}

TEST_F(PlayerWorld, an_accessory_replaces_the_one_in_its_place_under_the_head) {
  giveModel();
  tpc->AddAccessoryToCharacterModel(0, "Accessories/TestHat");
  GameObject* first = tpc->headAccessory.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->transform().parent()->gameObject().name(), hv::humanoid::kHead);
  tpc->AddAccessoryToCharacterModel(1, "Accessories/TestGlasses");
  // The number picks the place: a second accessory at 0 removes the first hat and leaves the
  // glasses at 1 alone.
  tpc->AddAccessoryToCharacterModel(0, "Accessories/TestHat");
  // The replaced hat is gone from the scene after this frame, so the count by name below finds
  // just the new one.
  w.step();
  EXPECT_FALSE(Ref<GameObject>(first).alive() && !first->destroyPending());
  EXPECT_EQ(countNamed(w.engine, "TestHat"), 1);
  EXPECT_EQ(countNamed(w.engine, "TestGlasses"), 1);
}

// ---- pick-up, apprehension, knock-out ---------------------------------------------------

TEST_F(PlayerWorld, picking_up_from_the_floor_bends_for_two_seconds_and_a_grab_takes_one_point_two) {
  giveModel();
  bool& locked = pauseMenu->locked;
  InteractionScript& h = hands();
  GameObject* item = w.make("Item");
  // The item's height picks the animation. At 0.3 below the player it is a pick-up from the floor,
  // and at 0.1 below, further down, it is a grab.
  item->transform().setPosition({0, -0.3f, 0.5f});
  tpc->PlayPickUpAnimation(item->transform());
  EXPECT_TRUE(tpc->halted);
  EXPECT_TRUE(tpc->isPickingUpItem);
  EXPECT_TRUE(animator->isTriggerSet("PickUpTrigger"));
  EXPECT_FALSE(h.CanInteract) << "the hands wait for the pick-up";
  // Stops about 0.1 seconds short of the two-second end; the 12 frames after it add 0.2 seconds
  // and pass it. The grab is bracketed the same way, at 1.1 and 1.3 seconds around 1.2.
  w.step(static_cast<int>(1.9 / hvtest::TestWorld::kDt));
  EXPECT_TRUE(tpc->isPickingUpItem);
  w.step(12);
  EXPECT_FALSE(tpc->isPickingUpItem);
  EXPECT_FALSE(tpc->halted);
  EXPECT_TRUE(h.CanInteract);

  item->transform().setPosition({0, -0.1f, 0.5f});
  // The lock is looked at when the grab ends: the pick-up flag clears as usual, but the player
  // stays halted.
  locked = true;  // a tip window came up meanwhile: stay put
  tpc->PlayPickUpAnimation(item->transform());
  EXPECT_TRUE(animator->isTriggerSet("GrabTrigger"));
  w.step(static_cast<int>(1.1 / hvtest::TestWorld::kDt));
  EXPECT_TRUE(tpc->isPickingUpItem);
  w.step(12);
  EXPECT_FALSE(tpc->isPickingUpItem);
  EXPECT_TRUE(tpc->halted);
}

TEST_F(PlayerWorld, a_knock_out_hands_the_pose_to_the_ragdoll_and_ends_the_controller) {
  giveModel();
  GameObject* rag = w.make("Ragdoll");
  Transform* at = &rag->transform();
  std::vector<Rigidbody*> bodies;
  for (const char* bone : {"Root", hv::humanoid::kHips, hv::humanoid::kSpine}) {
    at = &w.make(bone, at)->transform();
    bodies.push_back(at->gameObject().addComponent<Rigidbody>());
  }
  rag->setActive(false);
  tpc->ragdoll = rag->ref();
  // The hips are placed before the spine because the spine hangs below them; in the other order,
  // moving the hips would carry the spine away from its set position.
  model->transform().find(hv::humanoid::kHipsPath)->setPosition({1, 0.9f, 2});
  model->transform().find(hv::humanoid::kSpinePath)->setPosition({1, 1.2f, 2});
  // The capsule's last speed is passed on to the ragdoll's bodies, so the fall carries on in the
  // direction the player was moving.
  motor->lastVelocity = {0, 0, 3};
  // A reference can still be asked whether its object is alive after the model is destroyed, which
  // a raw pointer cannot.
  Ref<GameObject> modelRef = model->ref();
  tpc->KnockedOut();
  EXPECT_TRUE(rag->activeSelf());
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(tpc->characterReadyForAnimation);
  EXPECT_FALSE(tpc->enabled());
  EXPECT_EQ(orbit->target, &player->transform());
  Vec3 spine = rag->transform().find(hv::humanoid::kSpinePath)->position();
  EXPECT_NEAR(spine.y, 1.2f, 1e-5f);
  EXPECT_NEAR(spine.z, 2.0f, 1e-5f);
  // The ragdoll's chain is shorter than the model's: the copy stops where it ends.
  for (Rigidbody* b : bodies) EXPECT_NEAR(b->velocity().z, 3.0f, 1e-4f) << b->gameObject().name();
  // The old model goes away with this frame, and GetAnim() then gives null, so code that runs
  // after a knock-out has to allow for a missing animator.
  w.step();
  EXPECT_FALSE(modelRef.alive());
  EXPECT_EQ(tpc->GetAnim(), nullptr);
}

// Records what the controller asks of the model's animator.
struct RecordingAnimator : PlayerAnimator {
  // The model whose bones the controller uses; it has to be set for the notebook to find a hand.
  GameObject* on = nullptr;
  std::vector<std::string> faded;
  GameObject* model() const override { return on; }
  void setBool(std::string_view, bool) override {}
  bool getBool(std::string_view) const override { return false; }
  void setTrigger(std::string_view) override {}
  void setLayerWeight(int, float) override {}
  float layerWeight(int) const override { return 0; }
  void crossFadeInFixedTime(std::string_view state, float seconds) override {
    // Checks the fade time on each call, so a sitting pose with another blend length fails here.
    EXPECT_FLOAT_EQ(seconds, 0.25f);
    faded.emplace_back(state);
  }
  // States started this way are not recorded, so the list holds cross-fades alone.
  void play(std::string_view) override {}
};

TEST_F(PlayerWorld, sitting_in_class_picks_each_pose_and_the_window_side_follows_the_desk) {
  giveModel();
  auto rec = std::make_shared<RecordingAnimator>();
  rec->on = model;
  tpc->anim = rec;
  auto* desk = w.make("Desk")->addComponent<DeskScript>();
  desk->windowSideToRight = true;
  tpc->scriptRefs.playerDesk = hv::refOf(desk);
  // The pose varies from call to call, so many calls are made to give all five a chance to turn
  // up; the set then drops the repeats.
  for (int i = 0; i < 200; ++i) tpc->PlaySitAnimation(true);
  std::set<std::string> seen(rec->faded.begin(), rec->faded.end());
  EXPECT_EQ(seen, (std::set<std::string>{"Class_Listening", "Class_Sleeping", "Class_LookingAtWindowToRight",
                                         "Class_ReadingBook", "Class_WritingText"}));
  EXPECT_TRUE(tpc->usingNotebook);  // reading holds the notebook in both hands

  rec->faded.clear();
  desk->windowSideToRight = false;
  for (int i = 0; i < 200; ++i) tpc->PlaySitAnimation(true);
  seen = {rec->faded.begin(), rec->faded.end()};
  EXPECT_TRUE(seen.count("Class_LookingAtWindowToLeft"));
  EXPECT_FALSE(seen.count("Class_LookingAtWindowToRight"));

  // Without a desk the window pose plays nothing at all.
  rec->faded.clear();
  tpc->scriptRefs.playerDesk.reset();
  for (int i = 0; i < 200; ++i) tpc->PlaySitAnimation(true);
  seen = {rec->faded.begin(), rec->faded.end()};
  // Three poses that need no desk plus the reading one make four of the five. The window pose is
  // still picked at times but fades to nothing, so fewer than 200 fades are recorded.
  EXPECT_EQ(seen.size(), 3u + 1u);
  EXPECT_LT(rec->faded.size(), 200u);

  tpc->DrawPhone(true);
  rec->faded.clear();
  // Standing up fades to Idle once and puts away both the phone and the notebook, whichever was in
  // use.
  tpc->PlaySitAnimation(false);
  EXPECT_EQ(rec->faded, (std::vector<std::string>{"Idle"}));
  EXPECT_FALSE(tpc->usingPhone);
  EXPECT_FALSE(tpc->usingNotebook);
}

TEST_F(PlayerWorld, apprehension_halts_and_disables_the_controller) {
  giveModel();
  tpc->PlayApprehendedAnimation();
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(tpc->enabled());
  // Disabling the controller also disables its copy of the input actions.
  EXPECT_FALSE(tpc->playerInput().enabled());
}

// ---- camera -------------------------------------------------------------------------------

TEST_F(PlayerWorld, the_orbit_camera_looks_at_head_or_spine_and_falls_back_to_the_player) {
  tpc->SetCameraLookAtHead();
  // There is no head to look at before the model exists, so the player's own transform is the
  // target.
  EXPECT_EQ(orbit->target, &player->transform());
  giveModel();
  tpc->SetCameraLookAtHead();
  ASSERT_TRUE(orbit->target);
  EXPECT_EQ(orbit->target->gameObject().name(), hv::humanoid::kHead);
  tpc->SetCameraLookAtSpine();
  EXPECT_EQ(orbit->target->gameObject().name(), hv::humanoid::kSpine);
  // Placing the camera by hand switches the orbit off, and it stays off until the third-person
  // camera is asked for again.
  tpc->MoveMainCameraToNewLocalPosition({0, 1.5f, 0.4f}, Quat::euler(0, 180, 0));
  EXPECT_FALSE(orbit->enabled());
  EXPECT_EQ(mainCamera->transform().localPosition(), (Vec3{0, 1.5f, 0.4f}));
  tpc->ToggleThirdPersonCamera(true);
  EXPECT_TRUE(orbit->enabled());
}

TEST_F(PlayerWorld, the_hubs_cutscene_mode_mutes_the_player_and_switches_the_orbit_camera) {
  // The hub is not handed the controller here; it has to find it by itself, which is why the last
  // call, made after the player is destroyed, is worth testing.
  auto* hub = w.make("GameCore")->addComponent<GameScript>();
  hub->MutePlayerEnableCutsceneModeShowCursor(true);
  EXPECT_TRUE(tpc->halted);
  EXPECT_FALSE(tpc->gravity);
  EXPECT_FALSE(orbit->enabled());
  hub->MutePlayerEnableCutsceneModeShowCursor(false);
  EXPECT_FALSE(tpc->halted);
  EXPECT_TRUE(orbit->enabled());
  w.engine.destroy(player);
  w.step();
  hub->MutePlayerEnableCutsceneModeShowCursor(true);  // the controller is gone: nothing to call
}

TEST_F(PlayerWorld, the_singleton_is_the_scenes_controller) { EXPECT_EQ(ThirdPersonCam::Singleton(w.engine), tpc); }

}  // namespace
