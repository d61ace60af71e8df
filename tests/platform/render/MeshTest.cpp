#include <gtest/gtest.h>

#include "platform/render/Mesh.h"

using namespace hv;

namespace {

struct PrimitiveCase {
  PrimitiveType type;
  const char* name;
  Vec3 extents;
  bool closed;
};

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

// Every triangle must wind clockwise seen from outside (the front face of the left-handed
// frame) and agree with its vertex normals; a flipped face would vanish under back-face culling.
TEST_P(Primitives, faces_wind_clockwise_from_outside_and_agree_with_their_normals) {
  auto m = Mesh::primitive(GetParam().type);
  ASSERT_GT(m->triangleCount(), 0u);
  const auto& v = m->vertices();
  const auto& idx = m->indices();
  int checked = 0;
  for (std::size_t t = 0; t < idx.size(); t += 3) {
    const MeshVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
    Vec3 face = Vec3::cross(b.position - a.position, c.position - a.position);
    if (face.length() < 1e-7f) continue;  // pole triangles of the lathed shapes
    Vec3 n = (a.normal + b.normal + c.normal).normalized();
    EXPECT_GT(Vec3::dot(face.normalized(), n), 0.2f) << GetParam().name << " triangle " << t / 3;
    if (GetParam().closed) {
      Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
      EXPECT_GE(Vec3::dot(face, centroid), 0.0f) << GetParam().name << " triangle " << t / 3 << " faces inwards";
    }
    checked++;
  }
  EXPECT_GT(checked, 0);
}

TEST_P(Primitives, have_the_editor_sizes) {
  const Bounds& b = Mesh::primitive(GetParam().type)->bounds();
  EXPECT_NEAR(b.extents.x, GetParam().extents.x, 1e-3f) << GetParam().name;
  EXPECT_NEAR(b.extents.y, GetParam().extents.y, 1e-3f) << GetParam().name;
  EXPECT_NEAR(b.extents.z, GetParam().extents.z, 1e-3f) << GetParam().name;
  EXPECT_NEAR(b.center.length(), 0.0f, 1e-3f) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(All, Primitives,
                         ::testing::Values(PrimitiveCase{PrimitiveType::Box, "box", {0.5f, 0.5f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Sphere, "sphere", {0.5f, 0.5f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Capsule, "capsule", {0.5f, 1.0f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Cylinder, "cylinder", {0.5f, 1.0f, 0.5f}, true},
                                           PrimitiveCase{PrimitiveType::Plane, "plane", {5.0f, 0.0f, 5.0f}, false},
                                           PrimitiveCase{PrimitiveType::Quad, "quad", {0.5f, 0.5f, 0.0f}, false}),
                         [](const ::testing::TestParamInfo<PrimitiveCase>& i) { return std::string(i.param.name); });

TEST(Mesh, composed_parts_keep_their_placement_and_raise_the_version) {
  Mesh desk;
  auto top = Mesh::box({1.2f, 0.05f, 0.6f});
  auto leg = Mesh::box({0.05f, 0.7f, 0.05f});
  desk.append(*top, Mat4::trs({0, 0.725f, 0}, Quat::identity(), Vec3::one()));
  auto before = desk.version();
  desk.append(*leg, Mat4::trs({-0.55f, 0.35f, -0.25f}, Quat::identity(), Vec3::one()));
  EXPECT_GT(desk.version(), before);
  EXPECT_EQ(desk.triangleCount(), top->triangleCount() + leg->triangleCount());
  EXPECT_NEAR(desk.bounds().min().y, 0.0f, 1e-4f);
  EXPECT_NEAR(desk.bounds().max().y, 0.75f, 1e-4f);
  EXPECT_NEAR(desk.bounds().min().x, -0.6f, 1e-4f);
}

TEST(Mesh, normals_of_a_squashed_part_stay_perpendicular_to_its_faces) {
  Mesh m;
  auto s = Mesh::sphere(0.5f, 12, 8);
  m.append(*s, Mat4::trs({}, Quat::identity(), {4, 1, 1}));
  // On a stretched sphere, a point on the +X end still has a normal along +X, and a point on
  // the top still points up; a plain rotation of the old normals would tilt the slopes.
  for (const MeshVertex& v : m.vertices()) {
    EXPECT_NEAR(v.normal.length(), 1.0f, 1e-3f);
    if (std::fabs(v.position.y) < 1e-4f && std::fabs(v.position.z) < 1e-4f && v.position.x > 1.9f) {
      EXPECT_GT(v.normal.x, 0.99f);
    }
  }
  // Slope check against the implicit surface (x/4)^2 + y^2 + z^2 = 0.25: gradient (x/16, y, z).
  for (const MeshVertex& v : m.vertices()) {
    Vec3 g = Vec3{v.position.x / 16.0f, v.position.y, v.position.z}.normalized();
    if (g.sqrLength() > 0.5f) {
      EXPECT_GT(Vec3::dot(g, v.normal), 0.999f);
    }
  }
}

}  // namespace

// The coarse version stands in for the round shape where it is small on screen: it must be the
// same shape (name, size to within the facets' depth) with far fewer triangles, and a mesh with
// no recipe, one already at the fewest facets or one changed since it was made must have none.
TEST(Mesh, round_shapes_have_a_coarser_twin_of_the_same_size_and_name) {
  const std::shared_ptr<Mesh> shapes[] = {Mesh::sphere(0.5f, 14, 10), Mesh::capsule(0.5f, 2.0f, 10), Mesh::cylinder(0.5f, 2.0f, 20),
                                          Mesh::primitive(PrimitiveType::Sphere), Mesh::primitive(PrimitiveType::Capsule)};
  for (const auto& m : shapes) {
    auto low = m->lowDetail();
    ASSERT_NE(low, nullptr) << m->name;
    EXPECT_EQ(low, m->lowDetail()) << m->name << ": made once";
    EXPECT_EQ(low->name, m->name);
    EXPECT_LT(low->triangleCount() * 2, m->triangleCount() + 40) << m->name;
    EXPECT_EQ(low->lowDetail(), nullptr) << m->name;
    for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
      EXPECT_LE(low->bounds().extents.*axis, m->bounds().extents.*axis + 1e-4f) << m->name;
      EXPECT_GT(low->bounds().extents.*axis, m->bounds().extents.*axis * 0.85f) << m->name;
    }
  }
  EXPECT_EQ(Mesh::primitive(PrimitiveType::Box)->lowDetail(), nullptr);
  EXPECT_EQ(Mesh::capsule(0.5f, 2.0f, 6)->lowDetail(), nullptr);
  auto changed = Mesh::sphere();
  ASSERT_NE(changed->lowDetail(), nullptr);
  changed->append(*Mesh::box(), Mat4::identity());
  EXPECT_EQ(changed->lowDetail(), nullptr);
}

// The fewest facets stand in for a capsule only a few pixels thick (a distant figure's limb): the
// same shape, coarser than its coarse twin; no other shape has such a version, nor a capsule
// changed since it was made.
TEST(Mesh, capsules_have_a_coarsest_twin_and_other_shapes_none) {
  for (const auto& m : {Mesh::capsule(0.1f, 0.6f, 12), Mesh::primitive(PrimitiveType::Capsule)}) {
    auto least = m->leastDetail();
    ASSERT_NE(least, nullptr);
    EXPECT_EQ(least, m->leastDetail()) << "made once";
    EXPECT_EQ(least->name, m->name);
    EXPECT_LT(least->triangleCount(), m->lowDetail()->triangleCount());
    EXPECT_EQ(least->leastDetail(), nullptr);
    for (float Vec3::*axis : {&Vec3::x, &Vec3::y, &Vec3::z}) {
      EXPECT_LE(least->bounds().extents.*axis, m->bounds().extents.*axis + 1e-4f);
      EXPECT_GT(least->bounds().extents.*axis, m->bounds().extents.*axis * 0.85f);
    }
  }
  for (const auto& m : {Mesh::primitive(PrimitiveType::Sphere), Mesh::primitive(PrimitiveType::Cylinder), Mesh::primitive(PrimitiveType::Box)})
    EXPECT_EQ(m->leastDetail(), nullptr) << m->name;
  auto changed = Mesh::capsule();
  ASSERT_NE(changed->leastDetail(), nullptr);
  changed->append(*Mesh::box(), Mat4::identity());
  EXPECT_EQ(changed->leastDetail(), nullptr);
}
