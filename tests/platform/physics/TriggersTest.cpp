#include <gtest/gtest.h>

#include <utility>

#include "platform/physics/CharacterController.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

namespace {

// A trigger volume at the origin and a kinematic body that walks through it along X.
struct TriggerScene {
  std::vector<std::string> log;
  TestWorld w{"physics-triggers"};
  BoxCollider* volume;
  SphereCollider* walker;
  TriggerScene() {
    volume = addBox(w, "volume", {0, 0, 0}, {2, 2, 2}, 0, true);
    volume->gameObject().addComponent<Recorder>()->log = &log;
    walker = addSphere(w, "walker", {-5, 0, 0}, 0.5f);
    walker->gameObject().addComponent<Rigidbody>()->isKinematic = true;
    walker->gameObject().addComponent<Recorder>()->log = &log;
  }
  void placeWalker(float x) { walker->transform().setPosition({x, 0, 0}); }
};

}  // namespace

TEST(PhysicsTriggers, enter_stay_and_exit_reach_both_objects) {
  TriggerScene s;
  s.w.step(3);
  EXPECT_TRUE(s.log.empty());
  s.placeWalker(0);
  s.w.step(1);
  EXPECT_EQ(countOf(s.log, "volume enter:walker"), 1);
  EXPECT_EQ(countOf(s.log, "walker enter:volume"), 1);
  s.log.clear();
  // Stay comes once a frame, whether or not a physics step ran in it.
  s.w.step(10);
  EXPECT_EQ(countOf(s.log, "volume stay:walker"), 10);
  EXPECT_EQ(countOf(s.log, "walker stay:volume"), 10);
  EXPECT_EQ(countOf(s.log, "volume enter:walker"), 0);
  s.log.clear();
  // Paused, nothing happens at all.
  s.w.engine.setTimeScale(0);
  s.w.step(5);
  EXPECT_TRUE(s.log.empty());
  s.w.engine.setTimeScale(1);
  s.placeWalker(5);
  s.w.step(2);
  EXPECT_EQ(countOf(s.log, "volume exit:walker"), 1);
  EXPECT_EQ(countOf(s.log, "walker exit:volume"), 1);
  EXPECT_EQ(physics(s.w).triggerPairCount(), 0u);
}

TEST(PhysicsTriggers, a_static_collider_in_a_static_trigger_is_never_reported) {
  std::vector<std::string> log;
  TestWorld w("physics-trigger-static");
  auto* volume = addBox(w, "volume", {0, 0, 0}, {2, 2, 2}, 0, true);
  volume->gameObject().addComponent<Recorder>()->log = &log;
  addBox(w, "wall", {0, 0, 0}, {1, 1, 1});
  w.step(5);
  EXPECT_TRUE(log.empty());
}

TEST(PhysicsTriggers, exit_is_sent_when_either_side_is_destroyed_disabled_or_deactivated) {
  enum class How { DestroyWalker, DestroyVolume, DisableWalkerCollider, DeactivateWalker, DisableVolume };
  for (How how : {How::DestroyWalker, How::DestroyVolume, How::DisableWalkerCollider, How::DeactivateWalker, How::DisableVolume}) {
    TriggerScene s;
    s.placeWalker(0);
    s.w.step(2);
    ASSERT_EQ(countOf(s.log, "volume enter:walker"), 1);
    s.log.clear();
    switch (how) {
      case How::DestroyWalker: s.w.engine.destroy(&s.walker->gameObject()); break;
      case How::DestroyVolume: s.w.engine.destroy(&s.volume->gameObject()); break;
      case How::DisableWalkerCollider: s.walker->setEnabled(false); break;
      case How::DeactivateWalker: s.walker->gameObject().setActive(false); break;
      case How::DisableVolume: s.volume->setEnabled(false); break;
    }
    s.w.step(3);
    int c = static_cast<int>(how);
    bool walkerGone = how == How::DestroyWalker || how == How::DeactivateWalker;
    bool volumeGone = how == How::DestroyVolume;
    EXPECT_EQ(countOf(s.log, "volume exit:walker"), volumeGone ? 0 : 1) << "case " << c;
    EXPECT_EQ(countOf(s.log, "walker exit:volume"), walkerGone ? 0 : 1) << "case " << c;
    EXPECT_EQ(countOf(s.log, "volume stay:walker") + countOf(s.log, "walker stay:volume"), 0) << "case " << c;
    EXPECT_EQ(physics(s.w).triggerPairCount(), 0u) << "case " << c;
  }
}

TEST(PhysicsTriggers, a_re_enabled_collider_enters_again) {
  TriggerScene s;
  s.placeWalker(0);
  s.w.step(2);
  s.walker->setEnabled(false);
  s.w.step(1);
  s.walker->setEnabled(true);
  s.w.step(2);
  EXPECT_EQ(countOf(s.log, "volume enter:walker"), 2);
  EXPECT_EQ(countOf(s.log, "volume exit:walker"), 1);
}

// A walker that steps out and comes back again and again: each return is a new enter and each
// parting an exit, however long it stays out, though the pair comes back between the same two
// colliders each time, often into the place and memory the last one had.
TEST(PhysicsTriggers, a_walker_going_out_and_in_again_and_again_enters_and_exits_each_time) {
  struct Case {
    const char* what;
    float outAt;
    int stepsOutside;
    int returns;
  };
  const Case cases[] = {
      {"just out of reach, back at once", 1.6f, 1, 1},
      {"far off for a while", 5, 20, 1},
      {"just out of reach, again and again", 1.6f, 1, 4},
      {"far off, again and again", 5, 3, 4},
  };
  for (const Case& c : cases) {
    TriggerScene s;
    s.placeWalker(0);
    s.w.step(3);
    for (int r = 0; r < c.returns; ++r) {
      s.placeWalker(c.outAt);
      s.w.step(c.stepsOutside);
      s.placeWalker(0);
      s.w.step(3);
    }
    EXPECT_EQ(countOf(s.log, "volume enter:walker"), 1 + c.returns) << c.what;
    EXPECT_EQ(countOf(s.log, "walker exit:volume"), c.returns) << c.what;
    EXPECT_EQ(physics(s.w).triggerPairCount(), 1u) << c.what;
  }
}

TEST(PhysicsTriggers, a_character_controller_walking_in_enters_the_trigger) {
  std::vector<std::string> log;
  TestWorld w("physics-trigger-controller");
  addBox(w, "floor", {0, -0.5f, 0}, {20, 1, 20});
  auto* volume = addBox(w, "door", {3, 1, 0}, {1, 2, 2}, Layers::kDoor, true);
  volume->gameObject().addComponent<Recorder>()->log = &log;
  GameObject* p = w.make("player");
  auto* cc = p->addComponent<CharacterController>();
  cc->radius = 0.3f;
  cc->center = {0, 1, 0};
  p->addComponent<Recorder>()->log = &log;
  w.step(1);
  for (int i = 0; i < 60; ++i) {
    cc->move({0.1f, -0.05f, 0});
    w.step(1);
  }
  EXPECT_EQ(countOf(log, "door enter:player"), 1);
  EXPECT_EQ(countOf(log, "player enter:door"), 1);
  EXPECT_EQ(countOf(log, "door exit:player"), 1);
}

TEST(PhysicsTriggers, layers_that_do_not_meet_produce_no_trigger_events) {
  TriggerScene s;
  s.walker->gameObject().setLayer(Layers::kNPC);
  s.volume->gameObject().setLayer(Layers::kDoor);
  Layers::ignoreLayerCollision(Layers::kNPC, Layers::kDoor);
  s.placeWalker(0);
  s.w.step(3);
  Layers::resetCollisionMatrix();
  EXPECT_TRUE(s.log.empty());
  s.w.step(2);
  EXPECT_EQ(countOf(s.log, "volume enter:walker"), 1);
}

TEST(PhysicsTriggers, a_body_does_not_trigger_its_own_child_volume_but_others_do) {
  std::vector<std::string> log;
  TestWorld w("physics-trigger-own");
  auto* npc = addSphere(w, "npc", {0, 0, 0}, 0.5f, Layers::kNPC);
  npc->gameObject().addComponent<Rigidbody>()->isKinematic = true;
  GameObject* sight = w.make("sight", &npc->transform());
  sight->setLayer(Layers::kDefault);
  auto* cone = sight->addComponent<BoxCollider>();
  cone->size = {2, 2, 6};
  cone->center = {0, 0, 3};
  cone->isTrigger = true;
  sight->addComponent<Recorder>()->log = &log;
  npc->gameObject().addComponent<Recorder>()->log = &log;
  auto* player = addSphere(w, "player", {0, 0, 10}, 0.3f, Layers::kPlayer);
  player->gameObject().addComponent<Rigidbody>()->isKinematic = true;
  w.step(3);
  EXPECT_TRUE(log.empty());
  // The volume rides with its body: walking the NPC up to the player brings the player in.
  npc->transform().setPosition({0, 0, 5});
  w.step(3);
  EXPECT_EQ(countOf(log, "sight enter:player"), 1);
  EXPECT_EQ(countOf(log, "npc enter:player"), 1) << "the body's own object hears of its parts' triggers";
  EXPECT_EQ(countOf(log, "sight enter:npc"), 0);
}

// A pair that stands still for a while is not searched again until something about it changes:
// every kind of change must still be seen, and standing still must not end the pair. The walker
// is a capsule pointing at a corner of the volume, its tip 0.15 m in; every change that parts
// the two leaves their bounds overlapping, so only the contact search can tell.
TEST(PhysicsTriggers, a_pair_that_stood_still_sees_every_change_that_parts_it_or_not) {
  static const Vec3 kDiagonal = Vec3{1, 1, 0}.normalized();
  static const Quat kAlong = Quat::fromToRotation(Vec3::right(), kDiagonal);
  struct Case {
    const char* what;
    void (*change)(BoxCollider& volume, CapsuleCollider& walker);
    bool exits;
  };
  const Case cases[] = {
      {"nothing changes", [](BoxCollider&, CapsuleCollider&) {}, false},
      {"the walker backs off", [](BoxCollider&, CapsuleCollider& c) { c.transform().setPosition(c.transform().position() + kDiagonal * 0.3f); }, true},
      {"the walker only turns across the corner",
       [](BoxCollider&, CapsuleCollider& c) { c.transform().setRotation(Quat::angleAxis(90, Vec3::forward()) * kAlong); }, true},
      {"the walker spins about its own axis", [](BoxCollider&, CapsuleCollider& c) { c.transform().setRotation(Quat::angleAxis(90, kDiagonal) * kAlong); }, false},
      {"the walker's centre shifts back", [](BoxCollider&, CapsuleCollider& c) { c.center = {0.3f, 0, 0}; }, true},
      {"the walker shortens", [](BoxCollider&, CapsuleCollider& c) { c.height = 1.6f; }, true},
      {"the walker shortens a little, still reaching in", [](BoxCollider&, CapsuleCollider& c) { c.height = 1.8f; }, false},
      {"the volume shrinks", [](BoxCollider& v, CapsuleCollider&) { v.size = {1.6f, 1.6f, 2}; }, true},
      {"the volume moves back", [](BoxCollider& v, CapsuleCollider&) { v.transform().setPosition({-0.3f, -0.3f, 0}); }, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    TestWorld w("physics-trigger-still");
    auto* volume = addBox(w, "volume", {0, 0, 0}, {2, 2, 2}, 0, true);
    volume->gameObject().addComponent<Recorder>()->log = &log;
    GameObject* g = w.make("walker");
    // The end of the capsule's core 0.15 m beyond the corner (1, 1), its tip 0.3 m further in.
    g->transform().setPositionAndRotation(Vec3{1, 1, 0} + kDiagonal * (0.15f + 0.7f), kAlong);
    g->addComponent<Rigidbody>()->isKinematic = true;
    auto* walker = g->addComponent<CapsuleCollider>();
    walker->radius = 0.3f;
    walker->height = 2;
    walker->direction = CapsuleDirection::X;
    w.step(120);
    ASSERT_EQ(countOf(log, "volume enter:walker"), 1) << c.what;
    ASSERT_EQ(countOf(log, "volume exit:walker"), 0) << c.what;
    log.clear();
    c.change(*volume, *walker);
    w.step(30);
    EXPECT_EQ(countOf(log, "volume exit:walker"), c.exits ? 1 : 0) << c.what;
    EXPECT_EQ(countOf(log, "volume enter:walker"), 0) << c.what;
    if (!c.exits) {
      EXPECT_EQ(countOf(log, "volume stay:walker"), 30) << c.what;
    }
  }
}

namespace {

// Records like a Recorder and, on its first stay once armed, switches off another collider.
struct StaySwitch : Recorder {
  Collider* target = nullptr;
  void onTriggerStay(Collider& o) override {
    Recorder::onTriggerStay(o);
    if (Collider* t = std::exchange(target, nullptr)) t->setEnabled(false);
  }
};

}  // namespace

// Pairs no one listens to are passed over; the rest hear their stays in pair order, a listener on
// the body a collider rides on counts, and a stay that ends a later pair ends it for that frame.
TEST(PhysicsTriggers, stays_reach_whoever_listens_and_a_stay_can_end_a_later_pair) {
  std::vector<std::string> log;
  TestWorld w("physics-trigger-stays");
  auto kinematic = [&](const std::string& name, const Vec3& at) {
    SphereCollider* s = addSphere(w, name, at, 0.5f);
    s->gameObject().addComponent<Rigidbody>()->isKinematic = true;
    return s;
  };
  // Made in this order, so the pairs come in this order too.
  addBox(w, "unheard", {0, 0, 0}, {2, 2, 2}, 0, true);
  kinematic("walker1", {0, 0, 0});
  GameObject* cart = w.make("cart");
  cart->transform().setPosition({10, 0, 0});
  cart->addComponent<Rigidbody>()->isKinematic = true;
  cart->addComponent<Recorder>()->log = &log;
  GameObject* basket = w.make("basket", &cart->transform());
  auto* basketBox = basket->addComponent<BoxCollider>();
  basketBox->size = {2, 2, 2};
  basketBox->isTrigger = true;
  kinematic("walker2", {10, 0, 0});
  auto* heard = addBox(w, "heard", {20, 0, 0}, {2, 2, 2}, 0, true);
  auto* sw = heard->gameObject().addComponent<StaySwitch>();
  sw->log = &log;
  kinematic("walker3", {20, 0, 0});
  addBox(w, "last", {30, 0, 0}, {2, 2, 2}, 0, true);
  SphereCollider* walker4 = kinematic("walker4", {30, 0, 0});
  walker4->gameObject().addComponent<Recorder>()->log = &log;
  w.step(3);
  log.clear();
  w.step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"cart stay:walker2", "heard stay:walker3", "walker4 stay:last"}));
  log.clear();
  sw->target = walker4;
  w.step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"cart stay:walker2", "heard stay:walker3", "walker4 exit:last"}));
  EXPECT_EQ(physics(w).triggerPairCount(), 3u);
}

// Whether anyone listens for a pair's stays is not looked up afresh every frame, so listeners that
// arrive or leave while the pair stands still must be heard from the next frame on: on the
// collider's own object, and on the body a collider rides on.
TEST(PhysicsTriggers, stays_follow_listeners_that_arrive_or_leave_while_the_pair_stands_still) {
  std::vector<std::string> log;
  TestWorld w("physics-trigger-stay-listeners");
  BoxCollider* volume = addBox(w, "volume", {0, 0, 0}, {2, 2, 2}, 0, true);
  GameObject* cart = w.make("cart");
  cart->addComponent<Rigidbody>()->isKinematic = true;
  GameObject* ball = w.make("ball", &cart->transform());
  ball->addComponent<SphereCollider>()->radius = 0.5f;
  w.step(3);
  ASSERT_EQ(physics(w).triggerPairCount(), 1u);
  w.step(2);
  EXPECT_TRUE(log.empty());

  auto* own = volume->gameObject().addComponent<Recorder>();
  own->log = &log;
  w.step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"volume stay:ball", "volume stay:ball"}));

  w.engine.destroy(own);
  w.step(1);
  log.clear();
  w.step(2);
  EXPECT_TRUE(log.empty());

  cart->addComponent<Recorder>()->log = &log;
  w.step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"cart stay:volume"}));
  EXPECT_EQ(physics(w).triggerPairCount(), 1u);
}
