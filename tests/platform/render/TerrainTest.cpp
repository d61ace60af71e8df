/*
 * These tests check where a terrain's grass blades stand around a viewpoint, by counting and
 * measuring what bladesNear returns. Density must thin a fixed set of blades without moving them,
 * and distance, field edge and an optional limit must bound the result.
 */
#include <gtest/gtest.h>

#include "platform/render/Terrain.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

struct Field : ::testing::Test {
  TestWorld w{"render-terrain"};
  Terrain* t = nullptr;
  void SetUp() override {
    t = w.make("Field")->addComponent<Terrain>();
    // The shift puts the middle of the field at the origin and its far corner at (50, 50).
    t->transform().setPosition({-50, 0, -50});
  }
};

TEST_F(Field, density_thins_the_same_blades_out) {
  auto full = t->bladesNear({0, 1, 0});
  t->detailObjectDensity = 0.5f;
  auto half = t->bladesNear({0, 1, 0});
  EXPECT_NEAR(static_cast<double>(half.size()) / static_cast<double>(full.size()), 0.5, 0.05);
  // Every blade left at half density stood there at full density.
  std::size_t found = 0;
  // The nested search makes no assumption about order; the break counts each blade once.
  for (auto& b : half)
    for (auto& f : full)
      if (Vec3::distance(b.position, f.position) < 1e-5f) {
        found++;
        break;
      }
  EXPECT_EQ(found, half.size());
  t->detailObjectDensity = 0;
  EXPECT_TRUE(t->bladesNear({0, 1, 0}).empty());
}

TEST_F(Field, blades_grow_only_within_the_distance_and_the_field) {
  t->detailObjectDistance = 10;
  auto near = t->bladesNear({50, 1, 50});  // on the field's corner: a quarter disc
  ASSERT_FALSE(near.empty());
  for (auto& b : near) {
    EXPECT_LE(Vec3::distance({b.position.x, 0, b.position.z}, {50, 0, 50}), 10.0f);
    EXPECT_LE(b.position.x, 50.0f);
    EXPECT_LE(b.position.z, 50.0f);
  }
  // A quarter disc of radius 10 covers about 78.5 square metres.
  double expected = 3.14159 * 100 / 4 * t->bladesPerSquareMetre;
  EXPECT_NEAR(static_cast<double>(near.size()), expected, expected * 0.15);
  EXPECT_TRUE(t->bladesNear({200, 1, 200}).empty());
  // The second argument caps the number of blades returned.
  EXPECT_EQ(t->bladesNear({0, 1, 0}, 50).size(), 50u);
}

}  // namespace
