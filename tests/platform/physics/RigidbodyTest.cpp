/*
 * Drops, pushes, moves and spins bodies, then compares the outcome with simple mechanics. Time
 * advances through TestWorld::step in frames, 60 to the second, while physics runs 50 steps in
 * that time, so limits leave room for the mismatch. Each test adds a Rigidbody to a collider's
 * object; colliders without one, such as the floors, stay put. Impacts are read from a Recorder,
 * and the last test runs one scene twice and compares the results.
 */
#include <gtest/gtest.h>

#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

TEST(PhysicsBodies, a_ball_falls_under_gravity_lands_and_reports_its_impact) {
  std::vector<std::string> log;
  TestWorld w("physics-fall");
  auto* floor = addBox(w, "floor", {0, -0.5f, 0}, {10, 1, 10}, Layers::kGround);
  floor->gameObject().addComponent<Recorder>()->log = &log;
  auto* ball = addSphere(w, "ball", {0, 5, 0}, 0.25f);
  auto* rb = ball->gameObject().addComponent<Rigidbody>();
  rb->mass = 2;
  auto* rec = ball->gameObject().addComponent<Recorder>();
  rec->log = &log;
  w.step(30);  // half a second: free fall of about 1.2 m
  // From 5 m, half a second of fall leads to about 3.8 m at 4.9 m/s, which the three limits below
  // enclose. The floor is still far off, so the log must be empty.
  float y = ball->transform().position().y;
  EXPECT_LT(y, 4.0f);
  EXPECT_GT(y, 3.5f);
  EXPECT_LT(rb->velocity().y, -4.0f);
  EXPECT_TRUE(log.empty());
  w.step(120);
  // At rest the centre sits one radius above the floor's top at y = 0.
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.05f);
  ASSERT_EQ(rec->collisions.size(), 1u);
  const Collision& c = rec->collisions[0];
  EXPECT_EQ(c.collider, floor);
  // It hits at about 9.9 m/s: an impulse of about m v = 20 N s, no bounce.
  EXPECT_GT(c.impulse, 12.0f);
  EXPECT_LT(c.impulse, 30.0f);
  EXPECT_LT(c.relativeVelocity.y, -8.0f);
  EXPECT_GT(c.normal.y, 0.9f);
  // The floor has no Rigidbody, yet its recorder hears of the hit too, and just once although the
  // ball stays in contact.
  EXPECT_EQ(countOf(log, "floor collision:ball"), 1);
}

TEST(PhysicsBodies, impulses_kinematic_bodies_and_gravity_switch) {
  TestWorld w("physics-impulse");
  auto* ball = addSphere(w, "ball", {0, 10, 0}, 0.25f);
  auto* rb = ball->gameObject().addComponent<Rigidbody>();
  rb->mass = 2;
  rb->useGravity = false;
  rb->addImpulse({4, 0, 0});  // before the body is in the world: kept until it is
  w.step(60);                 // one second: 50 physics steps
  // Impulse over mass: 4 / 2 = 2 m/s, which carries the ball 2 m in the one second simulated.
  EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);
  EXPECT_NEAR(ball->transform().position().x, 2.0f, 0.1f);
  EXPECT_NEAR(ball->transform().position().y, 10.0f, 1e-3f);

  rb->isKinematic = true;
  w.step(10);
  // Taken ten frames after the switch; from then on a kinematic body must not drift, although it
  // was moving at 2 m/s before.
  Vec3 p = ball->transform().position();
  w.step(10);
  EXPECT_EQ(ball->transform().position(), p);
  rb->isKinematic = false;
  rb->useGravity = true;
  // Clears the old motion so that the fall starts from rest: ten frames give about 0.14 m, just
  // over the 0.1 m asked for.
  rb->setVelocity({});
  w.step(10);
  EXPECT_LT(ball->transform().position().y, p.y - 0.1f);
}

TEST(PhysicsBodies, a_body_put_somewhere_by_hand_continues_from_there) {
  TestWorld w("physics-teleport");
  auto* ball = addSphere(w, "ball", {0, 0, 0}, 0.25f);
  auto* rb = ball->gameObject().addComponent<Rigidbody>();
  // Without gravity, any movement after the teleport would be an error of the simulation.
  rb->useGravity = false;
  w.step(5);
  ball->transform().setPosition({7, 3, 1});
  w.step(5);
  EXPECT_NEAR(Vec3::distance(ball->transform().position(), {7, 3, 1}), 0.0f, 1e-3f);
  // The ray comes straight down on the new place, showing that queries follow the move too.
  EXPECT_TRUE(physics(w).raycast({7, 10, 1}, {0, -1, 0}));
}

TEST(PhysicsBodies, frozen_rotation_keeps_a_knocked_box_upright) {
  TestWorld w("physics-freeze");
  addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* box = addBox(w, "crate", {0, 0.5f, 0}, {1, 1, 1});
  auto* rb = box->gameObject().addComponent<Rigidbody>();
  rb->setFreezeRotation(true);
  w.step(5);
  rb->setAngularVelocity({0, 0, 5});
  rb->addForce({0, 0, 0});
  w.step(30);
  EXPECT_LT(Quat::angle(box->transform().rotation(), Quat::identity()), 0.5f);
}

TEST(PhysicsBodies, bouncy_material_bounces_and_a_dull_one_does_not) {
  auto peakAfterBounce = [](float bounciness) {
    TestWorld w("physics-bounce");
    auto* floor = addBox(w, "floor", {0, -0.5f, 0}, {10, 1, 10});
    // Floor and ball get the same value, so the outcome does not hang on which of the two
    // materials wins.
    floor->material.bounciness = bounciness;
    auto* ball = addSphere(w, "ball", {0, 3, 0}, 0.25f);
    ball->material.bounciness = bounciness;
    ball->gameObject().addComponent<Rigidbody>();
    float peak = 0;
    bool landed = false;
    for (int i = 0; i < 200; ++i) {
      w.step(1);
      float y = ball->transform().position().y;
      // The centre rests at 0.25, so 0.35 counts as touching down. The peak is tracked only from
      // then on, or the starting height of 3 m would win.
      if (y < 0.35f) landed = true;
      if (landed) peak = std::max(peak, y);
    }
    return peak;
  };
  EXPECT_GT(peakAfterBounce(0.9f), 1.5f);
  EXPECT_LT(peakAfterBounce(0.0f), 0.5f);
}

TEST(PhysicsBodies, the_same_scene_stepped_twice_gives_the_same_result) {
  auto run = [] {
    TestWorld w("physics-determinism");
    addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20});
    for (int i = 0; i < 6; ++i) {
      // Each crate is shifted sideways from the one below, so the pile has uneven contacts rather
      // than a neat stack.
      auto* b = addBox(w, "crate" + std::to_string(i), {0.3f * i, 1.0f + 1.1f * i, 0.1f * i}, {1, 1, 1});
      b->gameObject().addComponent<Rigidbody>();
    }
    w.step(120);
    std::vector<Vec3> r;
    for (auto* b : w.engine.findObjectsOfType<Rigidbody>()) r.push_back(b->transform().position());
    return r;
  };
  // Positions are compared in the order findObjectsOfType lists the bodies, so that order has to
  // repeat as well.
  EXPECT_EQ(run(), run());
}
