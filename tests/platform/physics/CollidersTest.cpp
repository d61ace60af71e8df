/*
 * Checks how colliders appear to the rest of the physics world: the triangles they give to
 * navigation, the rays and bodies they stop, and the trigger events they raise. The tests build
 * their objects in a TestWorld, step or sync it so that changes reach physics, then query it with
 * raycasts or read positions and bounds. The scene-loading test also uses a registered scene,
 * whose builder reaches the test's log through a shared pointer.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

namespace {

// Both triangles are wound so that their normals point up along +Y, which the mesh floor test
// relies on when it checks the hit normal. Corners are not shared, so the soup has six vertices.
TriangleSoup quad(float half) {
  TriangleSoup s;
  s.addTriangle({-half, 0, -half}, {-half, 0, half}, {half, 0, half});
  s.addTriangle({-half, 0, -half}, {half, 0, half}, {half, 0, -half});
  return s;
}

// The scene builder has no parameter for a log, so the test must set this before loading the
// scene.
std::vector<std::string>* g_sceneLog = nullptr;

void buildTriggerScene(Engine& e, Scene&) {
  GameObject* g = e.createObject("volume");
  g->addComponent<BoxCollider>()->size = {4, 4, 4};
  g->getComponent<BoxCollider>()->isTrigger = true;
  g->addComponent<Recorder>()->log = g_sceneLog;
}

}  // namespace

HV_REGISTER_SCENE("PhysicsTriggerScene", buildTriggerScene);

TEST(PhysicsColliders, static_colliders_hand_their_triangles_to_the_navigation_builder) {
  TestWorld w("physics-static-geometry");
  auto* floor = addBox(w, "floor", {10, 0, 0}, {2, 1, 2});
  floor->transform().setLocalScale({2, 1, 1});
  auto* trigger = addBox(w, "volume", {0, 0, 0}, {1, 1, 1}, 0, true);
  auto* crate = addBox(w, "crate", {0, 5, 0}, {1, 1, 1});
  crate->gameObject().addComponent<Rigidbody>();
  GameObject* m = w.make("mesh");
  m->transform().setPosition({0, 2, 0});
  m->addComponent<MeshCollider>()->setMesh(quad(1));
  GameObject* p = w.make("player");
  auto* cc = p->addComponent<CharacterController>();

  EXPECT_TRUE(floor->contributesToNavigation());
  EXPECT_FALSE(trigger->contributesToNavigation());
  EXPECT_FALSE(crate->contributesToNavigation());
  EXPECT_FALSE(cc->contributesToNavigation());

  TriangleSoup soup;
  floor->appendTriangles(soup);
  // A box has 6 faces of 2 triangles each, so 12 triangles with 3 indices make 36.
  ASSERT_EQ(soup.indices.size(), 36u);
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (auto& v : soup.vertices) {
    lo = Vec3::min(lo, v);
    hi = Vec3::max(hi, v);
  }
  EXPECT_NEAR(lo.x, 8.0f, 1e-4f);  // 2 m wide, scaled by 2, around x = 10
  EXPECT_NEAR(hi.x, 12.0f, 1e-4f);
  EXPECT_NEAR(hi.y, 0.5f, 1e-4f);

  TriangleSoup mesh;
  m->getComponent<MeshCollider>()->appendTriangles(mesh);
  ASSERT_EQ(mesh.vertices.size(), 6u);
  // The quad lies at y = 0 in its own space; a height of 2 shows that the triangles come out in
  // world space.
  EXPECT_NEAR(mesh.vertices[0].y, 2.0f, 1e-5f);
}

TEST(PhysicsColliders, a_mesh_floor_stops_rays_and_falling_bodies_and_a_broken_index_is_skipped) {
  TestWorld w("physics-mesh");
  GameObject* m = w.make("floor");
  TriangleSoup s = quad(5);
  s.indices.insert(s.indices.end(), {0, 1, 99});  // one triangle points past the vertices
  m->addComponent<MeshCollider>()->setMesh(s);
  RaycastHit hit;
  ASSERT_TRUE(physics(w).raycast({1, 3, 1}, {0, -1, 0}, &hit));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
  auto* ball = addSphere(w, "ball", {0, 2, 0}, 0.25f);
  ball->gameObject().addComponent<Rigidbody>();
  w.step(120);
  EXPECT_NEAR(ball->transform().position().y, 0.25f, 0.05f);

  // Scaling the object scales the mesh.
  m->transform().setLocalScale({0.1f, 1, 0.1f});
  w.step(2);
  // The 10 m floor is now 1 m wide and reaches only 0.5 m from its center, so a ray at 1 misses
  // and one at 0.2 hits.
  EXPECT_FALSE(physics(w).raycast({1, 3, 1}, {0, -1, 0}, &hit));
  EXPECT_TRUE(physics(w).raycast({0.2f, 3, 0.2f}, {0, -1, 0}, &hit));
}

TEST(PhysicsColliders, shape_changes_after_creation_are_taken_up) {
  TestWorld w("physics-shape-change");
  auto* box = addBox(w, "box", {0, 0, 0}, {1, 1, 1});
  EXPECT_FALSE(physics(w).raycast({3, 5, 0}, {0, -1, 0}));
  box->size = {8, 1, 1};
  w.step(2);  // the first frame of 1/60 s runs no 1/50 s physics step
  EXPECT_TRUE(physics(w).raycast({3, 5, 0}, {0, -1, 0}));
  box->center = {0, 2, 0};
  // A sync alone is enough for the new center to reach queries, without stepping the world.
  physics(w).syncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(physics(w).raycast({3, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  EXPECT_NEAR(box->bounds().center.y, 2.0f, 0.05f);
}

TEST(PhysicsColliders, continuous_detection_stops_a_fast_body_at_a_thin_wall) {
  auto endsBeyondWall = [](CollisionDetectionMode mode) {
    TestWorld w("physics-ccd");
    addBox(w, "wall", {0, 0, 5}, {4, 4, 0.05f}, Layers::kStructure);
    auto* ball = addSphere(w, "knife", {0, 0, 0}, 0.05f);
    auto* rb = ball->gameObject().addComponent<Rigidbody>();
    rb->useGravity = false;
    rb->collisionDetectionMode = mode;
    // At that rate the ball goes from about z = 4.8 to 7.2 in one step, touching the 0.05 m wall
    // at neither end, so checking only end positions misses it.
    rb->setVelocity({0, 0, 120});  // 2.4 m per physics step
    w.step(10);
    return ball->transform().position().z > 5.0f;
  };
  EXPECT_TRUE(endsBeyondWall(CollisionDetectionMode::Discrete));
  EXPECT_FALSE(endsBeyondWall(CollisionDetectionMode::Continuous));
}

TEST(PhysicsColliders, a_collider_on_a_child_of_a_body_rides_along_with_it) {
  TestWorld w("physics-child-collider");
  auto* ball = addSphere(w, "ball", {0, 5, 0}, 0.25f);
  auto* rb = ball->gameObject().addComponent<Rigidbody>();
  rb->useGravity = false;
  rb->setVelocity({2, 0, 0});
  GameObject* child = w.make("hitbox", &ball->transform());
  child->transform().setLocalPosition({0, 1, 0});
  child->addComponent<BoxCollider>()->isTrigger = true;
  w.step(60);
  EXPECT_EQ(child->getComponent<Collider>()->attachedRigidbody(), rb);
  RaycastHit hit;
  // After 60 frames, one second at 2 m/s, the body is at x = 2 and its child 1 m above it at y =
  // 6. The ray at that height clears the 0.25 m ball, so only the child can be hit.
  ASSERT_TRUE(physics(w).raycast({2, 6, -5}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "hitbox");
}

TEST(PhysicsColliders, loading_a_scene_ends_its_pairs_and_only_kept_objects_hear_the_exit) {
  // Declared outside the world's block so that it outlives the recorders that write to it.
  std::vector<std::string> log;
  g_sceneLog = &log;
  {
    TestWorld w("physics-scene-load");
    ASSERT_TRUE(w.engine.loadScene("PhysicsTriggerScene"));
    auto* keeper = addSphere(w, "keeper", {0, 0, 0}, 0.5f);
    keeper->gameObject().addComponent<Rigidbody>()->isKinematic = true;
    keeper->gameObject().addComponent<Recorder>()->log = &log;
    // Without this the second load would destroy the keeper too, and nobody would be left to hear
    // the exit.
    w.engine.dontDestroyOnLoad(&keeper->gameObject());
    w.step(2);
    ASSERT_EQ(countOf(log, "keeper enter:volume"), 1);
    ASSERT_TRUE(w.engine.loadScene("PhysicsTriggerScene"));
    // No step runs between the load and this check, so the exit must be delivered by loadScene
    // itself.
    EXPECT_EQ(countOf(log, "keeper exit:volume"), 1);
    EXPECT_EQ(countOf(log, "volume exit:keeper"), 0);
    w.step(2);
    // The reloaded scene brings a new volume around the keeper, which counts as a new pair and a
    // second enter.
    EXPECT_EQ(countOf(log, "keeper enter:volume"), 2);
  }
  g_sceneLog = nullptr;
}
