/*
 * Builds a small world in which a ThirdPersonCam runs against recorders in place of its outside
 * partners. The fixture puts its phone, menu, HUD and actions into GameServices, adds the
 * controller to a player object and hands it the motor, orbit and main camera, then steps once.
 * From then on a test changes input or a service's public fields, steps the world and reads what
 * the controller wrote back. The services are shared pointers held both here and by the engine, so
 * a field set in a test is what the controller reads on its next frame. A model and the hands
 * component are added when a test asks for them.
 */
#pragma once
// A player on an empty floor: the controller with a recording capsule, the main camera, and
// (on request) a model with the real player animator and the humanoid bone chain.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/HumanoidBones.h"
#include "platform/data/Resources.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Material.h"
#include "player/AnimatorLink.h"
#include "core/GameServices.h"
#include "player/InteractionScript.h"
#include "player/ThirdPersonCam.h"
#include "support/TestWorld.h"

namespace hvtest {

// Keeps each displacement passed to move() instead of moving anything, so the player's position
// stays put while a test counts and measures steps. It starts grounded, which keeps fall steps out
// of the list until a test clears the flag.
struct RecordingMotor : PlayerMotor {
  std::vector<hv::Vec3> moves;
  bool grounded = true;
  hv::Vec3 lastVelocity;
  void move(const hv::Vec3& d) override { moves.push_back(d); }
  bool isGrounded() const override { return grounded; }
  hv::Vec3 velocity() const override { return lastVelocity; }
};

inline std::shared_ptr<hv::Material> clothes() { return hv::Material::create("bloodSplatterableSG"); }

// Stores what the controller sets and gives it back on the next read. No orbit is computed, so the
// main camera stays where the test or the controller puts it.
struct RecordingOrbit : PlayerOrbitCamera {
  bool on = true;
  float x = 0, y = 0.5f, maxX = 300, maxY = 2;
  hv::Transform* target = nullptr;
  void setEnabled(bool e) override { on = e; }
  bool enabled() const override { return on; }
  float xAxisValue() const override { return x; }
  float yAxisValue() const override { return y; }
  void setAxisValues(float nx, float ny) override { x = nx; y = ny; }
  void setAxisMaxSpeeds(float sx, float sy) override { maxX = sx; maxY = sy; }
  void setLookAt(hv::Transform* t) override { target = t; }
};

// The props the controller creates, registered once for every test that needs them.
inline void registerPropTemplates() {
  // The registry outlives one test's world, so the has() check lets SetUp run again for the next
  // test without adding a path twice. The builders are empty: a prop is a bare object, enough to
  // check its parent, name and active state.
  for (const std::string& p : {ThirdPersonCam::kPhonePrefab, ThirdPersonCam::kNotebookPrefab, ThirdPersonCam::kBagPrefab,
                               std::string("Accessories/TestHat"), std::string("Accessories/TestGlasses")})
    if (!hv::TemplateRegistry::has(p)) hv::TemplateRegistry::add(p, [](hv::Engine&, hv::GameObject&) {});
}

// What the controller reads of the scene's subsystems, set by each test.
struct ScenePhone : Phone {
  bool out = false, camera = false;
  bool isOut() override { return out; }
  bool inCameraMode() override { return camera; }
};
struct SceneMenu : PauseMenuPort {
  bool open = false, locked = false;
  bool isOpen() override { return open; }
  bool isLocked() override { return locked; }
};
struct SceneHud : SchoolHud {
  // Sanity values in the order they were reported; back() is the latest one shown.
  std::vector<int> sanityShown;
  int screenshots = 0;
  void sanityChanged(int s) override { sanityShown.push_back(s); }
  void takeScreenshot() override { screenshots++; }
};
struct SceneActions : PlayerActions {
  // An empty optional means there is nobody to face, and a position makes the controller turn
  // toward it.
  std::optional<hv::Vec3> talking, prey;
  std::optional<hv::Vec3> talkingTo() override { return talking; }
  std::optional<hv::Vec3> preyPosition() override { return prey; }
};

struct PlayerWorld : ::testing::Test {
  TestWorld w{"player"};
  hv::InputDevices& dev = w.engine.system<hv::InputSystem>()->devices();
  hv::GameObject* player = nullptr;
  ThirdPersonCam* tpc = nullptr;
  std::shared_ptr<RecordingMotor> motor = std::make_shared<RecordingMotor>();
  std::shared_ptr<RecordingOrbit> orbit = std::make_shared<RecordingOrbit>();
  hv::GameObject* mainCamera = nullptr;
  hv::GameObject* model = nullptr;
  hv::Animator* animator = nullptr;
  std::shared_ptr<ScenePhone> phone = std::make_shared<ScenePhone>();
  std::shared_ptr<SceneMenu> pauseMenu = std::make_shared<SceneMenu>();
  std::shared_ptr<SceneHud> hud = std::make_shared<SceneHud>();
  std::shared_ptr<SceneActions> actions = std::make_shared<SceneActions>();
  InteractionScript* hands_ = nullptr;

  void SetUp() override {
    registerPropTemplates();
    // The services go in before the controller is added, so it finds them from its first frame on.
    GameServices& s = GameServices::of(w.engine);
    s.phone = phone;
    s.pauseMenu = pauseMenu;
    s.hud = hud;
    s.actions = actions;
    mainCamera = w.make("Main Camera");
    player = w.make("Player");
    tpc = player->addComponent<ThirdPersonCam>();
    tpc->controller = motor;
    tpc->cameraa = orbit;
    tpc->cam = mainCamera->ref();
    tpc->movementSpeedValues = {1.5f, 4.0f, 1.0f, 2.5f};
    // This frame runs with the motor, orbit and camera wired but without a model. Anything a
    // controller must see on its first frame therefore needs a second controller made in the test.
    w.step();
  }

  // The model with the bones the controller looks up, as the player preparation hands it over.
  void giveModel() {
    model = w.make("Model", &player->transform());
    hv::Transform* at = &model->transform();
    // Each bone becomes the parent of the next, so the loop ends with `at` on the upper chest. The
    // neck and the right arm both branch off there, which is why that transform is kept before
    // `at` moves on.
    for (const char* bone : {"Root", hv::humanoid::kHips, hv::humanoid::kSpine, hv::humanoid::kChest, hv::humanoid::kUpperChest})
      at = &w.make(bone, at)->transform();
    hv::Transform* upperChest = at;
    hv::Transform* neck = &w.make(hv::humanoid::kNeck, upperChest)->transform();
    w.make(hv::humanoid::kHead, neck);
    at = upperChest;
    for (const char* bone : {hv::humanoid::kRightShoulder, hv::humanoid::kRightUpperArm, hv::humanoid::kRightLowerArm, hv::humanoid::kRightHand})
      at = &w.make(bone, at)->transform();
    animator = model->addComponent<hv::Animator>();
    ASSERT_TRUE(animator->loadController("Animators/Player"));
    tpc->anim = std::make_shared<AnimatorLink>(animator);
    tpc->characterReadyForAnimation = true;
  }

  // The interaction component, put on the player at the first ask; its flags are what the
  // controller reads of the hands.
  InteractionScript& hands() {
    // The component is made once and kept, so references that tests take to its flags stay good
    // across later calls.
    if (!hands_) {
      hands_ = player->addComponent<InteractionScript>();
      tpc->scriptRefs.interactionScript = hv::refOf(hands_);
    }
    return *hands_;
  }
  void stick(hv::Vec2 v) { dev.setGamepadStick(0, hv::GamepadStick::Left, v); }
  float dt() const { return static_cast<float>(TestWorld::kDt); }
  float yaw() const { return player->transform().eulerAngles().y; }
  std::size_t moveCount() const { return motor->moves.size(); }
  // Gives a zero vector when nothing has moved, since back() must not be called on an empty list.
  hv::Vec3 lastMove() const { return motor->moves.empty() ? hv::Vec3{} : motor->moves.back(); }
};

}  // namespace hvtest
