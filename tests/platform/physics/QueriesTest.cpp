/*
 * Places colliders at known distances and checks what overlaps, rays and sphere casts find,
 * through the world itself and through the static facade. Expected distances follow from the box
 * sizes, which are full edge lengths, so a face lies half a size from the centre. Filtering goes
 * through a layer mask and a trigger setting, and the layer tests pin down the numbers behind
 * those masks. The collision matrix is shared by the whole process, so a test that alters it has
 * to put it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "tests/platform/physics/PhysicsFixtures.h"

using namespace hv;
using namespace hvtest;

namespace {

// Turns hits into a set of object names, so comparisons do not depend on the order of the results.
// A collider reported twice would not show here; the fixed buffer test checks for that.
std::set<std::string> names(const std::vector<Collider*>& cs) {
  std::set<std::string> r;
  for (auto* c : cs) r.insert(c->gameObject().name());
  return r;
}

// Five small boxes around the origin on different layers, one of them a trigger, and one far off.
struct OverlapScene {
  TestWorld w{"physics-overlap"};
  OverlapScene() {
    addBox(w, "wall", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, Layers::kStructure);
    addBox(w, "npc", {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, Layers::kNPC);
    addBox(w, "npc2", {0, 0, 1}, {0.5f, 0.5f, 0.5f}, Layers::kNPC);
    addBox(w, "blood", {0, 0, -1}, {0.5f, 0.5f, 0.5f}, Layers::kBlood, true);
    addBox(w, "door", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, Layers::kDoor);
    addBox(w, "far", {20, 0, 0}, {0.5f, 0.5f, 0.5f}, Layers::kNPC);
  }
};

}  // namespace

TEST(PhysicsQueries, sphere_overlap_finds_what_touches_it_on_the_masked_layers) {
  OverlapScene s;
  struct Case {
    LayerMask mask;
    QueryTriggerInteraction q;
    std::set<std::string> expected;
  };
  // UseGlobal finds the trigger "blood", so the world's default is to hit triggers. The layers 8,
  // 16 and 22 cover only that box in this scene, which is why adding Ignore leaves an empty set.
  // In the last row "wall" drops out because Structure is layer 7, one of those excluded.
  const Case cases[] = {
      {LayerMask::everything(), QueryTriggerInteraction::UseGlobal, {"wall", "npc", "npc2", "blood", "door"}},
      {LayerMask::everything(), QueryTriggerInteraction::Ignore, {"wall", "npc", "npc2", "door"}},
      {LayerMask::ofLayer(Layers::kNPC), QueryTriggerInteraction::UseGlobal, {"npc", "npc2"}},
      {LayerMask::getMask({"NPC", "Structure"}), QueryTriggerInteraction::UseGlobal, {"npc", "npc2", "wall"}},
      {LayerMask::ofLayers({8, 16, 22}), QueryTriggerInteraction::Collide, {"blood"}},
      {LayerMask::ofLayers({8, 16, 22}), QueryTriggerInteraction::Ignore, {}},
      {LayerMask::allBut({6, 7, 8, 13, 21}), QueryTriggerInteraction::UseGlobal, {"npc", "npc2", "blood", "door"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names(physics(s.w).overlapSphere({0, 0, 0}, 1.0f, c.mask, c.q)), c.expected) << "mask " << c.mask.value;
  }
  // The sphere reaches 1 m; the nearest face of each box is 0.75 m away, so 0.7 m finds none.
  EXPECT_TRUE(physics(s.w).overlapSphere({0, 0, 0}, 0.7f).empty());
  EXPECT_FALSE(physics(s.w).checkSphere({0, 0, 0}, 0.7f));
  EXPECT_TRUE(physics(s.w).checkSphere({0, 0, 0}, 0.8f, LayerMask::ofLayer(Layers::kDoor)));
}

TEST(PhysicsQueries, fixed_buffer_overlap_stops_at_the_buffer_size_and_leaves_the_rest_alone) {
  OverlapScene s;
  Collider* buffer[8] = {};
  // Serves purely as a recognisable address and is never dereferenced. Since it is not null, a
  // query that cleared unused slots would be caught as well as one that wrote hits there.
  Collider* sentinel = reinterpret_cast<Collider*>(&s);
  std::fill(std::begin(buffer), std::end(buffer), sentinel);
  // Five colliders lie within reach, the trigger included, but the capacity passed is 3. The
  // return value counts what was written, not what was found.
  int n = physics(s.w).overlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer, 3);
  EXPECT_EQ(n, 3);
  // A set of the three pointers shrinks if one collider was written twice.
  std::set<Collider*> distinct(buffer, buffer + 3);
  EXPECT_EQ(distinct.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NE(buffer[i], sentinel);
  for (int i = 3; i < 8; ++i) EXPECT_EQ(buffer[i], sentinel) << "slot " << i << " was written past the capacity";

  n = physics(s.w).overlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer, 8, LayerMask::ofLayer(Layers::kNPC));
  EXPECT_EQ(n, 2);
  // With capacity 0 the result is 0 even though colliders are in reach.
  EXPECT_EQ(physics(s.w).overlapSphereNonAlloc({0, 0, 0}, 1.0f, buffer, 0), 0);
}

TEST(PhysicsQueries, box_overlap_honours_its_orientation) {
  TestWorld w("physics-box-overlap");
  addBox(w, "post", {1.2f, 0, 0}, {0.2f, 0.2f, 0.2f});
  // A long thin box along Z misses the post; turned 90 degrees about Y it reaches it.
  EXPECT_TRUE(physics(w).overlapBox({0, 0, 0}, {0.1f, 0.1f, 1.5f}).empty());
  // The second argument holds half extents. Turned, the box reaches x = 1.5, past the post's near
  // face at 1.2 - 0.1 = 1.1; read as full sizes it would end at 0.75 and miss.
  auto hits = physics(w).overlapBox({0, 0, 0}, {0.1f, 0.1f, 1.5f}, Quat::euler(0, 90, 0));
  ASSERT_EQ(hits.size(), 1u);
  Collider* buf[2];
  EXPECT_EQ(physics(w).overlapBoxNonAlloc({0, 0, 0}, {0.1f, 0.1f, 1.5f}, buf, 2, Quat::euler(0, 90, 0)), 1);
}

TEST(PhysicsQueries, ray_reports_point_normal_distance_and_collider_and_can_skip_triggers) {
  TestWorld w("physics-ray");
  // The ray starts at the origin, so the front faces lie at 3 - 0.1 = 2.9 for the trigger and 6 -
  // 0.5 = 5.5 for the wall. The trigger stands in front, so whether triggers count decides which
  // of the two is the nearest hit.
  auto* volume = addBox(w, "volume", {0, 0, 3}, {2, 2, 0.2f}, 0, true);
  auto* wall = addBox(w, "wall", {0, 0, 6}, {4, 4, 1}, Layers::kStructure);
  RaycastHit hit;
  ASSERT_TRUE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, LayerMask::everything(), QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, volume);
  EXPECT_NEAR(hit.distance, 2.9f, 1e-3f);
  ASSERT_TRUE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, LayerMask::everything(), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, wall);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 5.5f, 1e-3f);
  // The normal points back towards the ray's origin, against its direction.
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit.transform(), &wall->transform());

  // The global default decides for UseGlobal.
  physics(w).queriesHitTriggers = false;
  // No trigger argument is passed here, so the call falls back on the world's setting just
  // changed.
  ASSERT_TRUE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider, wall);
  physics(w).queriesHitTriggers = true;
  ASSERT_TRUE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit));
  EXPECT_EQ(hit.collider, volume);

  // Too short, masked out, or pointing away: no hit.
  EXPECT_FALSE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit, 2.5f));
  EXPECT_FALSE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, LayerMask::ofLayer(Layers::kNPC)));
  EXPECT_FALSE(physics(w).raycast({0, 0, 0}, {0, 0, -1}, &hit));
  // Only the structure layer, triggers included: the volume on Default does not block.
  ASSERT_TRUE(physics(w).raycast({0, 0, 0}, {0, 0, 1}, &hit, 100, LayerMask::getMask({"Structure"}), QueryTriggerInteraction::Collide));
  EXPECT_EQ(hit.collider, wall);
}

TEST(PhysicsQueries, ray_all_returns_every_hit_nearest_first) {
  TestWorld w("physics-ray-all");
  // Created out of order on purpose of the check: front faces lie at 8.5, 2.5, 4.5 and 5.5, so
  // results in creation order would fail the comparisons below.
  addBox(w, "c", {0, 0, 9}, {1, 1, 1});
  addBox(w, "a", {0, 0, 3}, {1, 1, 1});
  addBox(w, "t", {0, 0, 5}, {1, 1, 1}, 0, true);
  addBox(w, "b", {0, 0, 6}, {1, 1, 1});
  auto all = physics(w).raycastAll({0, 0, 0}, {0, 0, 1}, 100, LayerMask::everything(), QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].collider->gameObject().name(), "a");
  EXPECT_EQ(all[1].collider->gameObject().name(), "t");
  EXPECT_EQ(all[2].collider->gameObject().name(), "b");
  EXPECT_EQ(all[3].collider->gameObject().name(), "c");
  EXPECT_EQ(physics(w).raycastAll({0, 0, 0}, {0, 0, 1}, 100, LayerMask::everything(), QueryTriggerInteraction::Ignore).size(), 3u);
}

TEST(PhysicsQueries, queries_see_colliders_moved_and_disabled_after_the_last_step) {
  TestWorld w("physics-ray-moved");
  auto* box = addBox(w, "box", {0, 0, 5}, {1, 1, 1});
  // Asked before the test has stepped the world: a new collider must already be visible to
  // queries.
  EXPECT_TRUE(physics(w).raycast({0, 0, 0}, {0, 0, 1}));
  box->transform().setPosition({10, 0, 5});
  w.step(2);
  EXPECT_FALSE(physics(w).raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(physics(w).raycast({10, 0, 0}, {0, 0, 1}));
  box->setEnabled(false);
  // No step runs between disabling and asking, so the change has to take effect at once.
  EXPECT_FALSE(physics(w).raycast({10, 0, 0}, {0, 0, 1}));
  // The layer changes while the collider is disabled. Once enabled again it must be found under
  // the new layer, again without a step in between.
  box->gameObject().setLayer(Layers::kStructure);
  box->setEnabled(true);
  EXPECT_TRUE(physics(w).raycast({10, 0, 0}, {0, 0, 1}, nullptr, 100, LayerMask::getMask({"Structure"})));
}

TEST(PhysicsQueries, sphere_cast_stops_where_the_sphere_first_touches) {
  TestWorld w("physics-sphere-cast");
  addBox(w, "wall", {0, 0, 5}, {4, 4, 1}, Layers::kStructure);
  RaycastHit hit;
  // The distance is how far the sphere's centre travels: the wall's face is at 4.5 and the radius
  // is 0.5, giving 4.0. The hit point lies on the wall itself, at 4.5. A range of 3.9 therefore
  // ends 0.1 short.
  ASSERT_TRUE(physics(w).sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit, 10));
  EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
  EXPECT_NEAR(hit.point.z, 4.5f, 0.02f);
  EXPECT_FALSE(physics(w).sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit, 3.9f));
  EXPECT_FALSE(physics(w).sphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, &hit, 10, LayerMask::ofLayer(Layers::kNPC)));
}

TEST(PhysicsLayers, named_layers_masks_and_the_collision_matrix) {
  EXPECT_EQ(Layers::nameToLayer("Default"), 0);
  EXPECT_EQ(Layers::nameToLayer("Structure"), 7);
  EXPECT_EQ(Layers::nameToLayer("NPC"), 9);
  EXPECT_EQ(Layers::nameToLayer("GameOverScreen"), 18);
  EXPECT_EQ(Layers::nameToLayer("no such layer"), -1);
  EXPECT_EQ(Layers::layerToName(22), "Corpse");
  EXPECT_EQ(Layers::layerToName(40), "");
  // The masks the game writes as numbers.
  EXPECT_EQ(LayerMask::ofLayers({8, 16, 22}).value, 4260096u);
  // Layer n sets bit n: 6 and 7 give 64 + 128 = 192, and adding 16 brings 65536 more, 65728 in
  // all.
  EXPECT_EQ(LayerMask::ofLayers({6, 7}).value, 192u);
  EXPECT_EQ(LayerMask::ofLayers({6, 7, 16}).value, 65728u);
  EXPECT_EQ(LayerMask::getMask({"Structure"}).value, 128u);
  // An unknown name adds no bit and does not spoil the valid ones beside it.
  EXPECT_EQ(LayerMask::getMask({"Structure", "nonsense"}).value, 128u);
  EXPECT_FALSE(LayerMask::allBut({6, 7}).contains(7));
  EXPECT_TRUE(LayerMask::allBut({6, 7}).contains(9));

  EXPECT_TRUE(Layers::collides(Layers::kNPC, Layers::kRagdoll));
  // Set with the layers in one order and read back in the other, as the matrix must be symmetric.
  // The check after it shows that other pairs keep their setting.
  Layers::ignoreLayerCollision(Layers::kNPC, Layers::kRagdoll);
  EXPECT_FALSE(Layers::collides(Layers::kRagdoll, Layers::kNPC));
  EXPECT_TRUE(Layers::collides(Layers::kNPC, Layers::kNPC));
  // The matrix outlives this test, so it is restored for those that follow. The checks above use
  // EXPECT, which carries on after a failure, so this line is still reached.
  Layers::resetCollisionMatrix();
  EXPECT_TRUE(Layers::collides(Layers::kNPC, Layers::kRagdoll));
  // The NPCs' sight volumes are only searched around: they touch no layer, themselves included.
  for (int l = 0; l < 32; ++l) EXPECT_FALSE(Layers::collides(Layers::kNPCSight, l)) << l;
}

TEST(PhysicsQueries, the_static_facade_asks_the_current_world_and_finds_nothing_without_one) {
  {
    // Scoped so that this world is destroyed before the next one is made; otherwise the facade
    // could still find it below.
    TestWorld w("physics-facade");
    addBox(w, "wall", {0, 0, 5}, {4, 4, 1}, Layers::kStructure);
    // A linecast takes two end points, not a direction: ending at z = 4 it stops short of the face
    // at 4.5.
    EXPECT_TRUE(Physics::linecast({0, 0, 0}, {0, 0, 10}));
    EXPECT_FALSE(Physics::linecast({0, 0, 0}, {0, 0, 4}));
    EXPECT_EQ(Physics::overlapSphere({0, 0, 5}, 1).size(), 1u);
  }
  TestWorld bare("physics-facade-bare", false);
  addBox(bare, "wall", {0, 0, 5}, {4, 4, 1});
  EXPECT_FALSE(Physics::raycast({0, 0, 0}, {0, 0, 1}));
  // Left uninitialised, which is fine as long as the count is 0 and no slot is read.
  Collider* buf[1];
  EXPECT_EQ(Physics::overlapSphereNonAlloc({0, 0, 5}, 1, buf, 1), 0);
  bare.step(3);  // colliders without a world are inert, not broken
}
