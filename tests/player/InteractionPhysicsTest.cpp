/*
 * Runs the hands against the engine's own colliders and rigid bodies rather than a faked overlap,
 * to check reach, a blocking wall and the noise of a landing throw. SetUp places a player, wires
 * its hands to an equip script and installs two recording services that write into the fixture's
 * counters. The tests then add colliders and step the world so the search can find them. Where an
 * action follows, its effect is read from those counters or from the objects it left behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <optional>

#include "core/GameServices.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "player/InteractionScript.h"
#include "player/ListOfTools.h"
#include "player/WeaponEquipScript.h"
#include "player/ThrownItemScript.h"
#include "player/ToolInteractable.h"
#include "support/TestWorld.h"

namespace {

// The optional is engaged although the view inside is a default one.
struct Npc : InteractableEntity {
  std::optional<NpcView> npcView() const override { return NpcView{}; }
};
struct Talks : PlayerActions {
  int& talks;
  explicit Talks(int& t) : talks(t) {}
  void talk(InteractableEntity&) override { talks++; }
};
// Keeps one radius per call, so comparing the whole list checks the number of noises and their
// size together.
struct Ears : Noise {
  std::vector<float>& radii;
  explicit Ears(std::vector<float>& r) : radii(r) {}
  void make(const std::string&, float radius, const hv::Vec3&) override { radii.push_back(radius); }
};

// The interaction on the engine's own physics world: real colliders, a real wall, a real throw.
struct OnPhysics : ::testing::Test {
  hvtest::TestWorld w{"interaction-physics"};
  hv::GameObject* player = nullptr;
  InteractionScript* hands = nullptr;
  ListOfTools tools;
  int talks = 0;
  std::vector<float> noiseRadii;

  void SetUp() override {
    tools = *ListOfTools::load(w.engine);
    player = w.make("Player");
    player->setTag("Player");
    player->setLayer(hv::Layers::kPlayer);
    player->transform().setPosition({0, 1, 0});
    player->addComponent<hv::SphereCollider>()->radius = 0.4f;
    hv::Engine::AwakeBatch batch(w.engine);
    hands = player->addComponent<InteractionScript>();
    hv::GameObject* hand = w.make("Hand", &player->transform());
    hand->transform().setLocalPosition({0.3f, 0.6f, 0.3f});
    auto* equip = player->addComponent<WeaponEquipScript>();
    equip->hand = hand->ref();
    hands->weaponEquipScript = equip->self<WeaponEquipScript>();
    // Collects colliders on every frame, so a few steps are enough to see a change in the scene.
    hands->interactionCheckFrequency = 1;
    GameServices& services = GameServices::of(w.engine);
    services.actions = std::make_shared<Talks>(talks);
    services.noise = std::make_shared<Ears>(noiseRadii);
  }

  hv::GameObject* box(const char* name, hv::Vec3 pos, hv::Vec3 size, int layer) {
    hv::GameObject* g = w.make(name);
    g->setLayer(layer);
    g->transform().setPosition(pos);
    g->addComponent<hv::BoxCollider>()->size = size;
    return g;
  }
  // Five quarter-second frames make 1.25 s, because at exactly 1 s the action has not fired yet.
  // The steps after the release let the hands see the key up, so a second call starts a new hold.
  void hold() {
    w.engine.system<hv::InputSystem>()->devices().setKey(hv::Key::Q, true);
    w.engine.stepFrames(5, 0.25);
    w.engine.system<hv::InputSystem>()->devices().setKey(hv::Key::Q, false);
    w.step(2);
  }
};

TEST_F(OnPhysics, the_search_finds_a_collider_in_reach_and_a_wall_stops_the_talk) {
  hv::GameObject* npc = w.make("Student");
  npc->setTag("NPC");
  npc->setLayer(hv::Layers::kNPC);
  npc->transform().setPosition({0, 1, 1.5f});
  npc->addComponent<hv::SphereCollider>()->radius = 0.3f;
  npc->addComponent<Npc>();
  // The wall is 0.1 m thick around z = 0.75 and so fills 0.70 to 0.80, between the player at z = 0
  // and the student at z = 1.5.
  hv::GameObject* wall = box("Wall", {0, 1, 0.75f}, {4, 3, 0.1f}, hv::Layers::kStructure);
  w.step(3);
  ASSERT_EQ(hands->ClosestInteractableTransform(), npc) << "the wall itself is on a layer the search leaves out";
  EXPECT_TRUE(hands->DoesCollideAgainstLayer(*npc));
  hold();
  EXPECT_EQ(talks, 0);
  // Nothing but the wall changes between the two holds, so the talk that now succeeds shows that
  // the wall had stopped the first one.
  w.engine.destroy(wall);
  w.step(2);
  EXPECT_FALSE(hands->DoesCollideAgainstLayer(*npc));
  hold();
  EXPECT_EQ(talks, 1);
}

TEST_F(OnPhysics, a_thrown_tool_lands_on_the_floor_with_one_noise) {
  // The box is 1 m high and centred at y = -0.5, which puts the floor's surface at y = 0, one
  // metre below the player's origin.
  box("Floor", {0, -0.5f, 0}, {40, 1, 40}, hv::Layers::kGround);
  hands->AssignSlotFromSave(0, tools.byName("Crowbar"), false, true);
  // The throw works on the highlighted slot, so slot 0 is filled and highlighted first.
  hands->HighlightSlot(0);
  hands->ThrowItem();
  hands->ThrowItemTrigger();
  w.step();
  auto lying = w.engine.findObjectsOfType<ToolInteractable>();
  ASSERT_EQ(lying.size(), 1u);
  auto* body = lying[0]->gameObject().getComponent<hv::Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->collisionDetectionMode, hv::CollisionDetectionMode::Continuous);
  ASSERT_TRUE(lying[0]->gameObject().getComponent<hv::BoxCollider>());
  w.step(240);
  // The collision count below may exceed one when the tool bounces, yet a single noise of radius 9
  // must come out of the whole flight.
  EXPECT_EQ(noiseRadii, (std::vector<float>{9.0f}));
  EXPECT_GT(lying[0]->transform().position().z, 1.0f) << "it flew forward";
  EXPECT_GE(lying[0]->gameObject().getComponent<ThrownItemScript>()->countOfCollisions, 1);
}

}  // namespace

namespace {

TEST_F(OnPhysics, furniture_beyond_the_buffer_never_crowds_out_the_target_in_reach) {
  // Thirty pieces of furniture between 2.5 and 3.9 m, made first, and the NPC in reach made last.
  for (int i = 0; i < 30; ++i) {
    // Thirty steps of 0.21 rad end at 6.09, just short of a full turn, so the pieces ring the
    // player without coming back to the first. Their distances cycle through 2.5, 3.1 and 3.7 m,
    // beyond the 2 m reach but still inside the overlap.
    const float a = static_cast<float>(i) * 0.21f;
    const float d = 2.5f + static_cast<float>(i % 3) * 0.6f;
    box("Desk", {std::sin(a) * d, 1, std::cos(a) * d}, {0.3f, 0.3f, 0.3f}, hv::Layers::kDefault);
  }
  hv::GameObject* npc = w.make("Student");
  npc->setTag("NPC");
  npc->setLayer(hv::Layers::kNPC);
  npc->transform().setPosition({1.0f, 1, 0});
  npc->addComponent<hv::SphereCollider>()->radius = 0.3f;
  npc->addComponent<Npc>();
  // The 31 expected below are the thirty pieces and the student; the player's own sphere is not
  // among them.
  w.step(3);
  // The hands' buffer grows past its first size, so every piece is seen.
  EXPECT_EQ(hands->bufferCount(), 31);
  EXPECT_EQ(hands->ClosestInteractableTransform(), npc);
}

}  // namespace
