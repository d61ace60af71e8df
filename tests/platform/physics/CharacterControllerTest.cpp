/*
 * Drives a character controller through small physics scenes and checks where it ends up and what
 * contact state it reports. Most tests build a fresh Corridor, call settle() to bring the player
 * down to the floor, then apply moves and read back the position, grounded state or collision
 * flags. The ledge test sets up its own world with a platform that ends.
 */
#include <gtest/gtest.h>

#include "platform/physics/CharacterController.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

namespace {

// A floor, a long wall along X at z = 1, and a 0.25 m step starting at x = 4.
struct Corridor {
  TestWorld w{"physics-controller"};
  CharacterController* cc;
  Corridor() {
    addBox(w, "floor", {0, -0.5f, 0}, {40, 1, 40}, Layers::kGround);
    addBox(w, "wall", {0, 1.5f, 1.25f}, {40, 3, 0.5f}, Layers::kStructure);
    addBox(w, "step", {7, 0.125f, -3}, {6, 0.25f, 8}, Layers::kStructure);
    GameObject* p = w.make("player");
    p->setLayer(Layers::kPlayer);
    p->transform().setPosition({0, 0.3f, 0});
    cc = p->addComponent<CharacterController>();
    cc->radius = 0.3f;
    cc->height = 1.8f;
    // Half the height puts the controller's bottom at the object's origin, so a position y near 0
    // means standing on the floor.
    cc->center = {0, 0.9f, 0};
    cc->stepOffset = 0.3f;
    w.step(1);
  }
  Vec3 pos() const { return cc->transform().position(); }
  // Falls to the floor the way the player controller does: a fixed fall speed until grounded.
  void settle() {
    // Each move drops about 0.16 m, so the 0.3 m gap closes on the second one; the limit ends the
    // loop if grounding is never reported.
    for (int i = 0; i < 60 && !cc->isGrounded(); ++i) {
      cc->move({0, -9.81f / 60.0f, 0});
      w.step(1);
    }
  }
};

}  // namespace

TEST(PhysicsCharacterController, lands_on_the_floor_and_reports_grounded) {
  Corridor c;
  EXPECT_FALSE(c.cc->isGrounded());
  c.settle();
  EXPECT_TRUE(c.cc->isGrounded());
  EXPECT_NEAR(c.pos().y, 0.0f, 0.05f);
  EXPECT_TRUE(c.cc->collisionFlags() & CollidedBelow);
  // Standing still keeps it grounded (no flicker on the frame after landing).
  c.cc->move({0, 0, 0});
  EXPECT_TRUE(c.cc->isGrounded());
}

TEST(PhysicsCharacterController, slides_along_a_wall_instead_of_stopping_or_passing_through) {
  Corridor c;
  c.settle();
  // Walk diagonally into the wall: the Z part is stopped by the wall, the X part goes on.
  for (int i = 0; i < 30; ++i) {
    c.cc->move({0.05f, 0, 0.05f});
    c.w.step(1);
  }
  // Thirty moves of 0.05 m ask for 1.5 m on both axes: X must show all of it, while Z stops near
  // 0.7, the wall's face less the radius.
  Vec3 p = c.pos();
  EXPECT_NEAR(p.x, 1.5f, 0.05f);
  EXPECT_LT(p.z, 1.0f - 0.3f + 0.01f);  // the wall's face is at z = 1
  EXPECT_GT(p.z, 0.6f);
  EXPECT_TRUE(c.cc->collisionFlags() & CollidedSides);
  EXPECT_TRUE(c.cc->isGrounded());
}

TEST(PhysicsCharacterController, climbs_a_step_lower_than_its_step_offset_and_not_a_higher_one) {
  Corridor c;
  c.settle();
  c.cc->transform().setPosition({2, c.pos().y, -3});
  for (int i = 0; i < 60; ++i) {
    c.cc->move({0.05f, 0, 0});
    c.w.step(1);
  }
  // Unhindered, 60 moves of 0.05 m lead from x = 2 to 5, well past the step's edge at 4.
  EXPECT_GT(c.pos().x, 4.5f);
  EXPECT_NEAR(c.pos().y, 0.25f, 0.05f);
  EXPECT_TRUE(c.cc->isGrounded());

  Corridor high;
  high.cc->stepOffset = 0.1f;
  high.settle();
  high.cc->transform().setPosition({2, high.pos().y, -3});
  for (int i = 0; i < 60; ++i) {
    high.cc->move({0.05f, 0, 0});
    high.w.step(1);
  }
  EXPECT_LT(high.pos().x, 4.0f - 0.3f + 0.01f);
  EXPECT_NEAR(high.pos().y, 0.0f, 0.05f);
}

TEST(PhysicsCharacterController, walks_off_a_ledge_and_is_not_grounded_in_the_air) {
  TestWorld w("physics-controller-ledge");
  addBox(w, "platform", {0, -0.5f, 0}, {4, 1, 4});
  GameObject* p = w.make("player");
  auto* cc = p->addComponent<CharacterController>();
  cc->radius = 0.3f;
  cc->center = {0, 1, 0};
  w.step(1);
  for (int i = 0; i < 10; ++i) cc->move({0, -0.1f, 0});
  ASSERT_TRUE(cc->isGrounded());
  // These 4 m of purely horizontal moves pass the platform's edge at x = 2, so any loss of height
  // comes from the controller itself.
  for (int i = 0; i < 40; ++i) cc->move({0.1f, 0, 0});
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_NEAR(p->transform().position().y, 0.0f, 0.35f);  // it only snaps down as far as a step
}

TEST(PhysicsCharacterController, a_disabled_controller_does_not_move_and_others_pass_through_its_place) {
  Corridor c;
  c.settle();
  Vec3 before = c.pos();
  c.cc->setEnabled(false);
  c.cc->move({1, 0, 0});
  EXPECT_EQ(c.pos(), before);
  // The 3 m ray ends on the player's axis, and the layer mask keeps other objects from counting as
  // a hit. No step runs after either switch, so both must show at once.
  EXPECT_FALSE(physics(c.w).raycast(before + Vec3{-3, 1, 0}, {1, 0, 0}, nullptr, 3, LayerMask::ofLayer(Layers::kPlayer)));
  c.cc->setEnabled(true);
  EXPECT_TRUE(physics(c.w).raycast(before + Vec3{-3, 1, 0}, {1, 0, 0}, nullptr, 3, LayerMask::ofLayer(Layers::kPlayer)));
}

TEST(PhysicsCharacterController, a_falling_body_lands_on_a_controller) {
  Corridor c;
  c.settle();
  auto* ball = addSphere(c.w, "ball", c.pos() + Vec3{0, 3, 0}, 0.2f);
  ball->gameObject().addComponent<Rigidbody>();
  c.w.step(90);
  EXPECT_GT(ball->transform().position().y, 1.7f);
}

TEST(PhysicsCharacterController, what_it_carries_does_not_get_in_its_way) {
  Corridor c;
  c.settle();
  GameObject* tool = c.w.make("Tool", &c.cc->transform());
  tool->setLayer(Layers::kTool);
  // The box spans x = 0.25 to 0.55, overlapping the 0.3 m radius and lying right in the path of
  // the move.
  tool->transform().setLocalPosition({0.4f, 1.0f, 0});
  tool->addComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
  tool->addComponent<Rigidbody>()->isKinematic = true;
  c.w.step(2);
  Vec3 before = c.pos();
  c.cc->move({0.5f, 0, 0});
  EXPECT_NEAR(c.pos().x, before.x + 0.5f, 1e-3f);
}
