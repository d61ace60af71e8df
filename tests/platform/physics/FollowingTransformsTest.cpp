// The physics world keeps each collider's world pose and scale between steps and works them out
// again only when something up its hierarchy changed: every way of changing a transform must
// reach the colliders below it, however the change is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

namespace {

// A sphere on "piece", which hangs under "holder" under "root"; "other" is a second root.
// The sphere sits 2 m in front of its object, so turning any of them moves it too.
struct Rig {
  TestWorld w{"physics-following"};
  GameObject* root = w.make("root");
  GameObject* holder = w.make("holder", &root->transform());
  GameObject* piece = w.make("piece", &holder->transform());
  GameObject* other = w.make("other");
  SphereCollider* sphere = piece->addComponent<SphereCollider>();

  Rig() {
    root->transform().setPosition({0, 0, 5});
    holder->transform().setLocalPosition({10, 0, 0});
    other->transform().setPosition({-20, 0, 0});
    sphere->center = {0, 0, 2};
    sphere->radius = 0.5f;
    // Two syncs: the first reads every pose, the second finds them all at rest.
    physics(w).syncTransforms();
    physics(w).syncTransforms();
  }
  Vec3 sphereCenter() const { return piece->transform().transformPoint(sphere->center); }
  Collider* hitFromAbove(const Vec3& at, LayerMask mask = LayerMask::everything(),
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
    RaycastHit hit;
    if (!physics(w).raycast(at + Vec3{0, 50, 0}, {0, -1, 0}, &hit, 100, mask, q)) return nullptr;
    return hit.collider;
  }
};

struct Write {
  const char* what;
  std::function<void(Rig&)> apply;
};

}  // namespace

TEST(PhysicsFollowsTransforms, every_kind_of_transform_write_moves_the_collider_at_the_next_sync) {
  const std::vector<Write> writes = {
      {"setPosition", [](Rig& r) { r.piece->transform().setPosition({3, 1, 4}); }},
      {"setLocalPosition", [](Rig& r) { r.piece->transform().setLocalPosition({0, 0, -5}); }},
      {"translate", [](Rig& r) { r.piece->transform().translate({0, 0, 4}); }},
      {"setRotation", [](Rig& r) { r.piece->transform().setRotation(Quat::euler({0, 90, 0})); }},
      {"setLocalRotation", [](Rig& r) { r.piece->transform().setLocalRotation(Quat::euler({0, 180, 0})); }},
      {"setEulerAngles", [](Rig& r) { r.piece->transform().setEulerAngles({0, -90, 0}); }},
      {"setLocalEulerAngles", [](Rig& r) { r.piece->transform().setLocalEulerAngles({0, 90, 0}); }},
      {"rotate", [](Rig& r) { r.piece->transform().rotate({0, 120, 0}); }},
      {"rotateAround", [](Rig& r) { r.piece->transform().rotateAround({0, 0, 0}, Vec3::up(), 90); }},
      {"lookAt", [](Rig& r) { r.piece->transform().lookAt(Vec3{-10, 0, 0}); }},
      {"setForward", [](Rig& r) { r.piece->transform().setForward({1, 0, 0}); }},
      {"setPositionAndRotation",
       [](Rig& r) { r.piece->transform().setPositionAndRotation({0, 2, 8}, Quat::euler({0, 45, 0})); }},
      {"setLocalScale", [](Rig& r) { r.piece->transform().setLocalScale({3, 3, 3}); }},
      {"the parent's setPosition", [](Rig& r) { r.holder->transform().setPosition({0, 0, 10}); }},
      {"the parent's setLocalRotation", [](Rig& r) { r.holder->transform().setLocalRotation(Quat::euler({0, 90, 0})); }},
      {"the grandparent's setLocalPosition", [](Rig& r) { r.root->transform().setLocalPosition({0, 3, -6}); }},
      {"the grandparent's setRotation", [](Rig& r) { r.root->transform().setRotation(Quat::euler({0, 90, 0})); }},
      {"the grandparent's setLocalScale", [](Rig& r) { r.root->transform().setLocalScale({2, 2, 2}); }},
      {"setParent keeping the local pose", [](Rig& r) { r.piece->transform().setParent(&r.other->transform(), false); }},
      {"setParent to the scene root keeping the local pose",
       [](Rig& r) { r.piece->transform().setParent(nullptr, false); }},
      {"the parent leaving its own parent", [](Rig& r) { r.holder->transform().setParent(nullptr, false); }},
      {"the parent's detachChildren, then the parent moving",
       [](Rig& r) {
         r.root->transform().detachChildren();
         r.holder->transform().setLocalPosition({0, 0, 9});
       }},
      // The new parent was already changed in this frame when the piece joined it: the
      // parent's next change must still reach the piece.
      {"a new parent moved before and after the piece joins it",
       [](Rig& r) {
         r.other->transform().setPosition({-20, 0, 5});
         r.piece->transform().setParent(&r.other->transform(), false);
         r.other->transform().setPosition({-20, 0, 12});
       }},
      {"a child moved first, then its parent",
       [](Rig& r) {
         r.piece->transform().setLocalPosition({0, 0, 3});
         r.holder->transform().setLocalPosition({4, 0, 4});
       }},
      {"a new object put between the parent and the piece",
       [](Rig& r) {
         GameObject* mid = r.w.make("mid", &r.holder->transform());
         r.piece->transform().setParent(&mid->transform(), true);
         mid->transform().setLocalPosition({0, 0, 6});
       }},
  };
  for (const Write& write : writes) {
    SCOPED_TRACE(write.what);
    Rig r;
    const Vec3 before = r.sphereCenter();
    ASSERT_EQ(r.hitFromAbove(before), r.sphere);
    write.apply(r);
    const Vec3 after = r.sphereCenter();
    ASSERT_GT((after - before).length(), 1.5f) << "the write is meant to move the sphere";
    physics(r.w).syncTransforms();
    EXPECT_NEAR((r.sphere->bounds().center - after).length(), 0, 0.05f);
    EXPECT_EQ(r.hitFromAbove(after), r.sphere);
    EXPECT_NE(r.hitFromAbove(before), r.sphere);
    // A second change after that sync is seen as well.
    r.piece->transform().setPosition(r.piece->transform().position() + Vec3{0, 0, 3});
    physics(r.w).syncTransforms();
    EXPECT_EQ(r.hitFromAbove(r.sphereCenter()), r.sphere);
    EXPECT_NE(r.hitFromAbove(after), r.sphere);
  }
}

TEST(PhysicsFollowsTransforms, changes_to_a_resting_colliders_own_settings_are_taken_up) {
  struct Change {
    const char* what;
    std::function<void(Rig&)> apply;
    std::function<bool(Rig&)> seen;
  };
  const std::vector<Change> changes = {
      {"center", [](Rig& r) { r.sphere->center = {0, 0, -4}; },
       [](Rig& r) { return r.hitFromAbove(r.piece->transform().transformPoint({0, 0, -4})) == r.sphere; }},
      {"radius", [](Rig& r) { r.sphere->radius = 3; },
       [](Rig& r) { return r.hitFromAbove(r.sphereCenter() + Vec3{2.5f, 0, 0}) == r.sphere; }},
      {"trigger flag", [](Rig& r) { r.sphere->isTrigger = true; },
       [](Rig& r) { return r.hitFromAbove(r.sphereCenter(), LayerMask::everything(), QueryTriggerInteraction::Ignore) == nullptr; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    Rig r;
    EXPECT_FALSE(change.seen(r)) << "the change is meant to be visible";
    change.apply(r);
    physics(r.w).syncTransforms();
    EXPECT_TRUE(change.seen(r));
  }
}

// Most of a level is plain boxes at rest, looked at from a copy of their fields: every field a
// script may write straight into such a box, and every part of each field, must still count.
TEST(PhysicsFollowsTransforms, changes_to_a_resting_boxs_own_fields_and_hierarchy_are_taken_up) {
  struct BoxRig {
    TestWorld w{"physics-resting-box"};
    GameObject* root = w.make("root");
    GameObject* piece = w.make("piece", &root->transform());
    BoxCollider* box = piece->addComponent<BoxCollider>();
    BoxRig() {
      root->transform().setPosition({0, 0, 5});
      piece->transform().setLocalPosition({10, 0, 0});
      box->size = {1, 1, 1};
      physics(w).syncTransforms();
      physics(w).syncTransforms();
    }
    // From where the box started, whatever moved since.
    bool hitAt(const Vec3& offset, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
      RaycastHit hit;
      const Vec3 at = Vec3{10, 0, 5} + offset;
      return physics(w).raycast(at + Vec3{0, 50, 0}, {0, -1, 0}, &hit, 100, LayerMask::everything(), q) && hit.collider == box;
    }
  };
  struct Change {
    const char* what;
    std::function<void(BoxRig&)> apply;
    Vec3 hitAt;  // where the box is hit from above after the change, and not before
    bool leavesItsPlace;  // the box no longer covers where it started
  };
  const std::vector<Change> changes = {
      {"center x", [](BoxRig& r) { r.box->center.x = 4; }, {4, 0, 0}, true},
      {"center y and x", [](BoxRig& r) { r.box->center = {-4, 2, 0}; }, {-4, 0, 0}, true},
      {"center z", [](BoxRig& r) { r.box->center.z = -4; }, {0, 0, -4}, true},
      {"size x", [](BoxRig& r) { r.box->size.x = 6; }, {2.5f, 0, 0}, false},
      {"size y, then a wider x", [](BoxRig& r) { r.box->size = {5, 3, 1}; }, {2, 0, 0}, false},
      {"size z", [](BoxRig& r) { r.box->size.z = 6; }, {0, 0, 2.5f}, false},
      {"the parent's position", [](BoxRig& r) { r.root->transform().setPosition({0, 0, 9}); }, {0, 0, 4}, true},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    BoxRig r;
    ASSERT_TRUE(r.hitAt({}));
    ASSERT_FALSE(r.hitAt(change.hitAt)) << "the change is meant to be visible";
    change.apply(r);
    physics(r.w).syncTransforms();
    EXPECT_TRUE(r.hitAt(change.hitAt));
    EXPECT_EQ(r.hitAt({}), !change.leavesItsPlace);
  }

  // The trigger flag: queries that ignore triggers stop finding it.
  BoxRig r;
  ASSERT_TRUE(r.hitAt({}, QueryTriggerInteraction::Ignore));
  r.box->isTrigger = true;
  physics(r.w).syncTransforms();
  EXPECT_FALSE(r.hitAt({}, QueryTriggerInteraction::Ignore));
  EXPECT_TRUE(r.hitAt({}, QueryTriggerInteraction::Collide));
}

TEST(PhysicsFollowsTransforms, a_resting_boxs_new_layer_and_material_are_taken_up) {
  // A trigger box at rest on a layer that does not meet the body standing in it: moving the
  // box to a layer that does brings the pair in, though neither of them moves.
  {
    std::vector<std::string> log;
    TestWorld w("physics-resting-box-layer");
    Layers::ignoreLayerCollision(Layers::kNPC, Layers::kDoor);
    auto* volume = addBox(w, "volume", {0, 0, 0}, {2, 2, 2}, Layers::kDoor, true);
    volume->gameObject().addComponent<Recorder>()->log = &log;
    auto* walker = addSphere(w, "walker", {0, 0, 0}, 0.5f, Layers::kNPC);
    walker->gameObject().addComponent<Rigidbody>()->isKinematic = true;
    w.step(5);
    EXPECT_TRUE(log.empty());
    volume->gameObject().setLayer(Layers::kDefault);
    w.step(2);
    Layers::resetCollisionMatrix();
    EXPECT_EQ(countOf(log, "volume enter:walker"), 1);
  }
  // A floor at rest made bouncy while a ball is on its way down: the ball bounces back up.
  auto peakAfterBounce = [](bool madeBouncy) {
    TestWorld w("physics-resting-box-material");
    auto* floor = addBox(w, "floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* ball = addSphere(w, "ball", {0, 3, 0}, 0.25f);
    ball->material.bounciness = 0.9f;
    ball->gameObject().addComponent<Rigidbody>();
    w.step(5);
    if (madeBouncy) floor->material.bounciness = 0.9f;
    float peak = 0;
    bool landed = false;
    for (int i = 0; i < 200; ++i) {
      w.step(1);
      const float y = ball->transform().position().y;
      if (y < 0.35f) landed = true;
      if (landed) peak = std::max(peak, y);
    }
    return peak;
  };
  const float dull = peakAfterBounce(false);
  const float bouncy = peakAfterBounce(true);
  EXPECT_GT(bouncy, dull + 0.5f);
}

TEST(PhysicsFollowsTransforms, bodies_controllers_and_what_rides_on_them_follow_their_objects_when_set_by_hand) {
  struct Carrier {
    const char* what;
    std::function<Collider*(TestWorld&, GameObject*)> make;  // the collider that should follow
  };
  const std::vector<Carrier> carriers = {
      {"a trigger on a child of a kinematic body",
       [](TestWorld& w, GameObject* top) {
         top->addComponent<SphereCollider>();
         top->addComponent<Rigidbody>()->isKinematic = true;
         GameObject* child = w.make("volume", &top->transform());
         child->transform().setLocalPosition({0, 0, 2});
         auto* v = child->addComponent<BoxCollider>();
         v->isTrigger = true;
         return v;
       }},
      {"a character controller",
       [](TestWorld&, GameObject* top) {
         auto* cc = top->addComponent<CharacterController>();
         cc->center = {0, 1, 0};
         return cc;
       }},
      {"a kinematic body",
       [](TestWorld&, GameObject* top) {
         auto* s = top->addComponent<SphereCollider>();
         top->addComponent<Rigidbody>()->isKinematic = true;
         return s;
       }},
  };
  for (const Carrier& carrier : carriers) {
    SCOPED_TRACE(carrier.what);
    TestWorld w("physics-following-bodies");
    GameObject* top = w.make("top");
    Collider* c = carrier.make(w, top);
    w.step(5);
    const Vec3 before = c->worldCenter();
    top->transform().setPosition({6, 0, -6});
    w.step(3);
    const Vec3 after = c->worldCenter();
    ASSERT_GT((after - before).length(), 5.0f);
    EXPECT_NEAR((c->bounds().center - after).length(), 0, 0.05f);
    RaycastHit hit;
    ASSERT_TRUE(physics(w).raycast(after + Vec3{0, 20, 0}, {0, -1, 0}, &hit, 40, LayerMask::everything(),
                                   QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider, c);
  }
}

// Boxes at rest under a few parents, their entries interleaved, and a root box between them:
// moving one parent moves exactly its own boxes, however the boxes of the parents alternate.
TEST(PhysicsFollowsTransforms, resting_boxes_under_alternating_parents_follow_only_their_own_parent) {
  TestWorld w("physics-resting-parents");
  GameObject* left = w.make("left");
  GameObject* right = w.make("right");
  left->transform().setPosition({-10, 0, 0});
  right->transform().setPosition({10, 0, 0});
  struct Piece {
    GameObject* parent;
    BoxCollider* box = nullptr;
  };
  std::vector<Piece> pieces = {{left}, {right}, {nullptr}, {left}, {right}, {right}, {left}};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    GameObject* g = w.make("piece" + std::to_string(i), pieces[i].parent ? &pieces[i].parent->transform() : nullptr);
    g->transform().setLocalPosition({0, 0, 3.0f * static_cast<float>(i)});
    pieces[i].box = g->addComponent<BoxCollider>();
  }
  physics(w).syncTransforms();
  physics(w).syncTransforms();
  auto centers = [&] {
    std::vector<Vec3> c;
    for (const Piece& p : pieces) c.push_back(p.box->bounds().center);
    return c;
  };
  for (GameObject* moved : {right, left, right}) {
    SCOPED_TRACE(moved->name());
    const std::vector<Vec3> before = centers();
    moved->transform().setPosition(moved->transform().position() + Vec3{0, 4, 0});
    physics(w).syncTransforms();
    const std::vector<Vec3> after = centers();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(after[i].y - before[i].y, pieces[i].parent == moved ? 4.0f : 0.0f, 1e-4f);
    }
  }
}

// A kinematic body moved to its target during a sync moves the parent of two resting boxes,
// one looked at before the body in that very sync and one after: the one after follows in the
// same sync, the one before in the next, as for any change made during a sync.
TEST(PhysicsFollowsTransforms, a_body_moved_during_a_sync_reaches_the_resting_boxes_after_it) {
  TestWorld w("physics-resting-after-body");
  GameObject* shelf = w.make("shelf");
  GameObject* first = w.make("first", &shelf->transform());
  auto* firstBox = first->addComponent<BoxCollider>();
  physics(w).syncTransforms();
  // The body and the second box come later, so their entries follow the first box's.
  GameObject* carrier = w.make("carrier");
  auto* body = carrier->addComponent<Rigidbody>();
  body->isKinematic = true;
  GameObject* second = w.make("second", &shelf->transform());
  second->transform().setLocalPosition({0, 0, 3});
  auto* secondBox = second->addComponent<BoxCollider>();
  physics(w).syncTransforms();
  shelf->transform().setParent(&carrier->transform(), true);
  physics(w).syncTransforms();
  physics(w).syncTransforms();
  const Vec3 firstBefore = firstBox->bounds().center;
  const Vec3 secondBefore = secondBox->bounds().center;

  body->movePosition({0, 5, 0});
  physics(w).syncTransforms();
  EXPECT_NEAR(secondBox->bounds().center.y - secondBefore.y, 5, 1e-4f);
  physics(w).syncTransforms();
  EXPECT_NEAR(firstBox->bounds().center.y - firstBefore.y, 5, 1e-4f);
  EXPECT_NEAR(secondBox->bounds().center.y - secondBefore.y, 5, 1e-4f);
}

// A capsule's radius, height and direction are read straight from it each step, whether it
// rests or moves in that step: every one of them must still give it a new shape.
TEST(PhysicsFollowsTransforms, a_capsules_new_radius_height_and_direction_are_taken_up_resting_or_moving) {
  struct Change {
    const char* what;
    std::function<void(CapsuleCollider&)> apply;
    Vec3 from;  // a ray from here along `along` meets the capsule after the change, not before
    Vec3 along;
  };
  // The capsule stands 6 m tall along y with a 0.5 m radius, its center at the origin.
  const std::vector<Change> changes = {
      {"radius", [](CapsuleCollider& c) { c.radius = 2; }, {1.5f, 20, 0}, {0, -1, 0}},
      {"height", [](CapsuleCollider& c) { c.height = 12; }, {-20, 4.5f, 0}, {1, 0, 0}},
      {"direction", [](CapsuleCollider& c) { c.direction = CapsuleDirection::X; }, {2.5f, 0, -20}, {0, 0, 1}},
  };
  for (bool moving : {false, true}) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + (moving ? ", moving" : ", resting"));
      TestWorld w("physics-capsule-key");
      GameObject* g = w.make("capsule");
      auto* capsule = g->addComponent<CapsuleCollider>();
      capsule->height = 6;
      physics(w).syncTransforms();
      physics(w).syncTransforms();
      auto meets = [&] {
        RaycastHit hit;
        return physics(w).raycast(g->transform().position() + change.from, change.along, &hit, 40) && hit.collider == capsule;
      };
      ASSERT_FALSE(meets()) << "the change is meant to be visible";
      change.apply(*capsule);
      if (moving) g->transform().setPosition({0, 0, 1});
      physics(w).syncTransforms();
      EXPECT_TRUE(meets());
    }
  }
}
