/*
 * Checks the building blocks that levels are made from, by making single pieces with LevelKit and
 * measuring the results. Stairs, slabs and walls are judged by the world boxes of their
 * GreyboxShape parts, other pieces by their layer, collider, mesh and material. One test compares
 * the triangles a turned piece gives to navigation with its world box. The last one tries the
 * WalkGrid on a small level whose answer is known in advance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/level/GreyboxShape.h"
#include "content/level/LevelKit.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "content/WalkGrid.h"
#include "support/TestWorld.h"

using namespace content;
using hvtest::TestWorld;
using hvtest::WalkGrid;

namespace {

std::vector<GreyboxShape*> shapes(hv::GameObject& g) { return g.getComponentsInChildren<GreyboxShape>(); }

// The box under `root` whose footprint holds (x, z) and whose top is highest, below `below`.
float topAt(hv::GameObject& root, float x, float z, float below = 1e9f) {
  // Over a hole no box matches and this value is returned, so a caller can tell a hole from a slab
  // by comparing with any height below the slab's top.
  float best = -1e9f;
  for (GreyboxShape* s : shapes(root)) {
    if (!s->blocksAgents()) continue;
    hv::Bounds b = s->worldBounds();
    if (x < b.min().x || x > b.max().x || z < b.min().z || z > b.max().z) continue;
    if (b.max().y <= below) best = std::max(best, b.max().y);
  }
  return best;
}

}  // namespace

TEST(LevelKit, stairs_rise_in_steps_of_at_most_thirty_centimetres_and_end_at_the_full_rise) {
  // 0.3 and 0.31 lie on either side of the step limit: the first fits in one step, the second
  // needs at least two. The last two rises do not divide evenly by 0.3, so their steps have to be
  // lower than the limit to end at the exact height.
  for (float rise : {0.25f, 0.3f, 0.31f, 1.0f, 4.463f, 5.055f}) {
    SCOPED_TRACE(rise);
    TestWorld w;
    LevelKit k(w.engine, nullptr);
    hv::GameObject* flight = k.stairs("Flight", {2, 1, 3}, 90.0f, rise, 1.5f);
    // Starts at the height of the flight's base, so the first step is measured from the floor like
    // the rest. The loop relies on the children being in climbing order.
    float last = 1.0f;
    int steps = 0;
    for (int i = 0; i < flight->transform().childCount(); ++i) {
      hv::Bounds b = flight->transform().child(i)->gameObject().getComponent<GreyboxShape>()->worldBounds();
      EXPECT_LE(b.max().y - last, LevelKit::kMaxStepRise + 1e-4f);
      EXPECT_NEAR(b.min().y, 1.0f, 1e-4f);  // solid down to the floor
      // Yaw 90 climbs toward +X.
      EXPECT_NEAR(b.center.x, 2.0f + LevelKit::kStepTread * (static_cast<float>(i) + 0.5f), 1e-4f);
      last = b.max().y;
      steps++;
    }
    EXPECT_EQ(steps, LevelKit::stepCount(rise));
    EXPECT_NEAR(last, 1.0f + rise, 1e-4f);
  }
}

TEST(LevelKit, a_slab_covers_its_area_except_its_holes) {
  TestWorld w;
  LevelKit k(w.engine, nullptr);
  // Areas are min x, min z, max x, max z. The third hole reaches the slab's edge at z 8, so a cut
  // at the border is covered as well as the two inner ones.
  hv::GameObject* slab = k.slab("Slab", {0, 0, 10, 8}, 3.0f, {{2, 1, 4, 3}, {6, 4, 9, 7}, {1, 5, 3, 8}});
  float area = 0;
  for (GreyboxShape* s : shapes(*slab)) {
    hv::Bounds b = s->worldBounds();
    area += b.extents.x * 2 * b.extents.z * 2;
    EXPECT_NEAR(b.max().y, 3.0f, 1e-4f);
  }
  // The slab's 80 square metres less holes of 2x2, 3x3 and 2x3 leave 61. Overlapping pieces would
  // be counted twice and raise the sum, so this also shows that the pieces do not overlap.
  EXPECT_NEAR(area, 80.0f - 4.0f - 9.0f - 6.0f, 1e-3f);
  struct Probe {
    float x, z;
    bool solid;
  };
  // The first three probes are inside the holes. The others are solid spots, among them two near
  // opposite corners and one at 4.5, 6 in the strip between two holes.
  for (Probe p : {Probe{3, 2, false}, Probe{7.5f, 5.5f, false}, Probe{2, 7, false}, Probe{5, 2, true}, Probe{0.5f, 0.5f, true},
                  Probe{9.5f, 7.5f, true}, Probe{4.5f, 6, true}}) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.z);
    EXPECT_EQ(topAt(*slab, p.x, p.z) > 2.0f, p.solid);
  }
}

TEST(LevelKit, a_wall_leaves_its_door_open_and_fills_its_window_with_a_pane) {
  TestWorld w;
  LevelKit k(w.engine, nullptr);
  // The wall runs along z at x = 0 and openings are placed by their distance from its start, so
  // the door is centred on z 2 and the window on z 7.
  hv::GameObject* wall =
      k.wall("Wall", {0, 0}, {0, 10}, 0.0f, 3.0f, {WallOpening::door(2.0f, 1.2f, 2.2f), WallOpening::window(7.0f)});
  // Probes the plane x = 0 in which the wall lies, and takes any kind of piece as solid, glass
  // included.
  auto solidAt = [&](float z, float y) {
    for (GreyboxShape* s : shapes(*wall))
      if (s->worldBounds().contains({0, y, z})) return true;
    return false;
  };
  EXPECT_FALSE(solidAt(2.0f, 1.0f));  // doorway
  EXPECT_TRUE(solidAt(2.0f, 2.6f));   // above the door
  EXPECT_TRUE(solidAt(7.0f, 0.5f));   // below the sill
  EXPECT_TRUE(solidAt(7.0f, 1.5f));   // the pane
  EXPECT_TRUE(solidAt(5.0f, 1.0f));
  EXPECT_TRUE(solidAt(9.9f, 2.9f));
  EXPECT_FALSE(solidAt(10.2f, 1.0f));
  hv::Transform* doorway = wall->transform().find("Doorway0");
  ASSERT_NE(doorway, nullptr);
  EXPECT_NEAR(doorway->position().z, 2.0f, 1e-4f);
  // The doorway must look across the wall, along x. The sign is dropped, so either side may be its
  // front.
  EXPECT_NEAR(std::fabs(doorway->forward().x), 1.0f, 1e-4f);
  // The window gets no doorway marker, so one door gives exactly one.
  EXPECT_EQ(wall->transform().find("Doorway1"), nullptr);
}

TEST(LevelKit, only_structure_blocks_sight_and_only_seats_and_triggers_let_agents_through) {
  TestWorld w;
  LevelKit k(w.engine, nullptr);
  struct Case {
    hv::GameObject* piece;
    int layer;
    bool navigation;
  };
  // For the wall and the chair the returned object is a parent of their parts, so its first child
  // is the piece that is examined.
  const Case cases[] = {
      {k.floor("Floor", {0, 0, 4, 4}, 0.0f), kStructureLayer, true},
      {&k.wall("Wall", {0, 0}, {4, 0}, 0, 3)->transform().child(0)->gameObject(), kStructureLayer, true},
      {k.box("Cupboard", {1, 1, 1}, {1, 2, 1}, palette::kFurniture, PieceRole::Furniture), kDefaultLayer, true},
      {&k.chair("Chair", {2, 0, 2}, 0)->transform().child(0)->gameObject(), kDefaultLayer, false},
      {k.trigger("Zone", {1, 1, 1}, {2, 2, 2}), kDefaultLayer, false},
      {k.floor("Lawn", {4, 0, 8, 4}, 0.0f, palette::kGrass, 0.2f, PieceRole::Ground), kGroundLayer, true},
      {k.box("Pane", {1, 1, 1}, {1, 1, 0.03f}, palette::kGlass, PieceRole::Glass), kDefaultLayer, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.piece->name());
    EXPECT_EQ(c.piece->layer(), c.layer);
    EXPECT_EQ(c.piece->getComponent<GreyboxShape>()->blocksAgents(), c.navigation);
    // The navigation mesh takes the level from the static solid colliders.
    hv::Collider* col = c.piece->getComponent<hv::Collider>();
    // A piece with no collider counts the same as one whose collider stays out of navigation. The
    // null test comes first, so such a piece does not crash the check.
    EXPECT_EQ(col != nullptr && col->contributesToNavigation(), c.navigation);
  }
}

TEST(LevelKit, pieces_share_one_box_mesh_and_one_material_per_colour_and_triggers_are_not_drawn) {
  TestWorld w;
  LevelKit k(w.engine, nullptr);
  hv::GameObject* a = k.box("A", {0, 0, 0}, {1, 2, 3}, palette::kWall);
  hv::GameObject* b = k.box("B", {5, 0, 0}, {4, 1, 1}, palette::kWall);
  hv::GameObject* c = k.box("C", {9, 0, 0}, {1, 1, 1}, palette::kFurniture, PieceRole::Furniture);
  hv::GameObject* pane = k.box("Pane", {0, 5, 0}, {1, 1, 0.03f}, palette::kGlass, PieceRole::Glass);
  hv::GameObject* zone = k.trigger("Zone", {0, 9, 0}, {2, 2, 2});
  auto* ra = a->getComponent<hv::MeshRenderer>();
  auto* rb = b->getComponent<hv::MeshRenderer>();
  auto* rc = c->getComponent<hv::MeshRenderer>();
  ASSERT_TRUE(ra && rb && rc);
  // These compare pointers, so equal contents in two separate meshes or materials would not pass.
  EXPECT_EQ(ra->mesh, rb->mesh);
  EXPECT_EQ(ra->sharedMaterial(), rb->sharedMaterial());
  EXPECT_NE(ra->sharedMaterial(), rc->sharedMaterial());
  EXPECT_EQ(ra->sharedMaterial()->color(), palette::kWall);
  // The scaled unit box draws at the piece's size.
  hv::Bounds bb = rb->worldBounds();
  // Extents are half sizes, so the 4 by 1 by 1 box must give 2.0 in x and 0.5 in y.
  EXPECT_NEAR(bb.extents.x, 2.0f, 1e-4f);
  EXPECT_NEAR(bb.extents.y, 0.5f, 1e-4f);
  EXPECT_TRUE(pane->getComponent<hv::MeshRenderer>()->sharedMaterial()->isTransparent());
  EXPECT_EQ(zone->getComponent<hv::MeshRenderer>(), nullptr);
  ASSERT_NE(zone->getComponent<hv::Collider>(), nullptr);
  EXPECT_TRUE(zone->getComponent<hv::Collider>()->isTrigger);
}

TEST(LevelKit, a_turned_piece_hands_its_box_to_the_navigation_mesh_in_world_space) {
  TestWorld w;
  LevelKit k(w.engine, nullptr);
  // Positions given to the returned kit are local to the group, which is what puts the plank's
  // offset and its size through the turn.
  LevelKit turned = k.group("Turned", {10, 0, 0}, 90.0f);
  hv::GameObject* b = turned.box("Plank", {0, 0.5f, 2}, {4, 1, 0.5f}, palette::kWall);
  hv::TriangleSoup soup;
  b->getComponent<hv::Collider>()->appendTriangles(soup);
  // Six faces of two triangles with three indices each make 36.
  ASSERT_EQ(soup.indices.size(), 36u);
  // Starts inside out, so that the first vertex sets both corners.
  hv::Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const hv::Vec3& v : soup.vertices) lo = hv::Vec3::min(lo, v), hi = hv::Vec3::max(hi, v);
  // Yaw 90 turns local +Z to +X: the plank now runs along Z, 2 m east of the group.
  hv::Bounds bounds = b->getComponent<GreyboxShape>()->worldBounds();
  // The plank's local z of 2 becomes x 12 in the world. Its 0.5 m thickness then spans 11.75 to
  // 12.25, and its 4 m length runs from -2 to 2 in z.
  EXPECT_NEAR(lo.x, 11.75f, 1e-3f);
  EXPECT_NEAR(hi.x, 12.25f, 1e-3f);
  EXPECT_NEAR(lo.z, -2.0f, 1e-3f);
  EXPECT_NEAR(hi.z, 2.0f, 1e-3f);
  // The shape's box must agree with the collider's triangles, because the layout helpers measure
  // the one while navigation uses the other.
  EXPECT_NEAR(bounds.min().x, lo.x, 1e-3f);
  EXPECT_NEAR(bounds.max().z, hi.z, 1e-3f);
}

// The walking grid the layout tests rely on must itself see walls, doors and stairs.
TEST(LevelKit, a_closed_room_is_cut_off_until_it_gets_a_door_and_a_platform_until_it_gets_stairs) {
  // The same level is built twice, and door also decides whether the stairs exist. The run without
  // them shows that the grid can report a separation at all.
  for (bool door : {false, true}) {
    TestWorld w;
    LevelKit k(w.engine, nullptr);
    // The grid takes a single root object, so the pieces are put under one by a kit made for that
    // parent.
    hv::GameObject* root = w.make("Level");
    LevelKit l = k.under(&root->transform());
    l.floor("Floor", {0, 0, 20, 20}, 0.0f);
    std::vector<WallOpening> ops;
    // At 2.5 m along the 5 m south wall, the door is in the middle, at x 7.5.
    if (door) ops.push_back(WallOpening::door(2.5f, 1.0f));
    l.wall("South", {5, 5}, {10, 5}, 0, 3, ops);
    l.wall("North", {5, 10}, {10, 10}, 0, 3);
    l.wall("West", {5, 5}, {5, 10}, 0, 3);
    l.wall("East", {10, 5}, {10, 10}, 0, 3);
    // Centred at 0.75 with a height of 1.5, the platform has its top at 1.5, which is the height
    // looked up below and the rise of the stairs.
    l.box("Platform", {15, 0.75f, 15}, {3, 1.5f, 3}, palette::kFloor);
    // Yaw 0 climbs toward +Z, from z 12 to the platform's near edge at 13.5.
    if (door) l.stairs("Stairs", {15, 0, 12.0f}, 0.0f, 1.5f, 1.2f);
    WalkGrid g(*root, {0, 0, 20, 20});
    int outside = g.nodeNear({1, 0, 1}, 0.3f, 0.1f);
    int inside = g.nodeNear({7.5f, 0, 7.5f}, 0.3f, 0.1f);
    int platform = g.nodeNear({15, 1.5f, 15}, 0.3f, 0.1f);
    // All three nodes must exist in both runs. Otherwise a missing floor could pass for a
    // separated one when no connection is expected.
    ASSERT_GE(outside, 0);
    ASSERT_GE(inside, 0);
    ASSERT_GE(platform, 0);
    EXPECT_EQ(g.connected(outside, inside), door);
    EXPECT_EQ(g.connected(outside, platform), door);
  }
}
