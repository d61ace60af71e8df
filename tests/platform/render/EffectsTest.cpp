/*
 * These tests drive the moving and distance-dependent parts of rendering: particles, trails,
 * detail levels and decals. Time passes through `w.step(n)`, which runs n steps of a sixtieth of a
 * second, so the expected counts follow from rates, lifetimes and step counts. The detail-level
 * and decal tests need no steps: they place objects and compare the result with geometry worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/LodGroup.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

struct Particles : ::testing::Test {
  TestWorld w{"render-particles"};
  ParticleSystem* ps = nullptr;
  void SetUp() override {
    // The batch stays open while the fields are set. The first test relies on playOnAwake being
    // off in time, since it expects a system that isn't playing.
    Engine::AwakeBatch batch(w.engine);
    ps = w.make("Fx")->addComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->rateOverTime = 60;
    ps->startLifetime = 0.5f;
  }
};

TEST_F(Particles, emit_at_their_rate_while_playing_and_die_out_after_stop) {
  EXPECT_FALSE(ps->isPlaying());
  w.step(10);
  EXPECT_EQ(ps->particleCount(), 0u);
  ps->play();
  w.step(60);  // one second at 60 a second, each living half a second
  EXPECT_NEAR(static_cast<double>(ps->particleCount()), 30.0, 2.0);
  ps->stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());  // the last particles still live
  // Forty steps are about 0.67 seconds, longer than the half second the youngest particle has to
  // live.
  w.step(40);
  EXPECT_EQ(ps->particleCount(), 0u);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(Particles, a_one_shot_burst_ends_the_system_by_itself) {
  ps->looping = false;
  ps->duration = 0.2f;
  ps->rateOverTime = 0;
  ps->bursts = {{0.0f, 25}};
  ps->play();
  w.step(1);
  EXPECT_EQ(ps->particleCount(), 25u);
  // The system needs its 0.2 second duration plus at most 0.5 seconds of particle life; sixty
  // steps cover both.
  w.step(60);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST_F(Particles, gravity_colour_and_the_cap_shape_each_particle) {
  ps->gravityModifier = 1;
  ps->startSpeed = 0;
  ps->maxParticles = 5;
  ps->colorOverLifetimeEnabled = true;
  ps->colorOverLifetime = Gradient({1, 1, 1, 1}, {1, 1, 1, 0});
  ps->emit(20);
  EXPECT_EQ(ps->particleCount(), 5u);
  float y0 = ps->particles()[0].position.y;
  // A free fall of 0.25 seconds is about 0.31 units under earth gravity, hence a drop of more than
  // 0.2. It is also half the lifetime, so the fading alpha stands at 0.5.
  ps->simulate(0.25f);
  EXPECT_LT(ps->particles()[0].position.y, y0 - 0.2f);
  EXPECT_NEAR(ps->particles()[0].color.a, 0.5f, 1e-3f);
  // Passing true removes the live particles at once, where a plain stop lets them die out.
  ps->stop(true);
  EXPECT_EQ(ps->particleCount(), 0u);
}

TEST(TrailRenderer, drops_points_as_it_moves_and_forgets_them_after_its_time) {
  TestWorld w{"render-trail"};
  auto* t = w.make("Blip")->addComponent<TrailRenderer>();
  t->time = 0.5f;
  t->minVertexDistance = 0.1f;
  // Each move of 0.2 exceeds the minimum distance of 0.1, so a step adds a point, and twenty steps
  // are too short for one to expire.
  for (int i = 0; i < 20; ++i) {
    t->transform().setPosition({static_cast<float>(i) * 0.2f, 0, 0});
    w.step();
  }
  EXPECT_NEAR(t->positionCount(), 20, 1);
  t->emitting = false;
  w.step(20);  // the first points are now older than half a second
  // The points are now about 20 to 40 steps old and expire at 30, so roughly ten remain.
  EXPECT_LT(t->positionCount(), 15);
  EXPECT_GT(t->positionCount(), 5);
  w.step(30);
  EXPECT_EQ(t->positionCount(), 0);
  t->emitting = true;
  w.step(5);  // standing still adds one point only
  EXPECT_EQ(t->positionCount(), 1);
}

TEST(LodGroup, levels_follow_the_height_on_screen) {
  TestWorld w{"render-lod"};
  auto* cam = w.make("Cam")->addComponent<Camera>();
  auto* obj = w.make("Tree");
  auto* near = w.make("Near", &obj->transform())->addComponent<MeshRenderer>();
  auto* far = w.make("Far", &obj->transform())->addComponent<MeshRenderer>();
  auto* g = obj->addComponent<LodGroup>();
  g->size = 2;
  g->setLods({{0.5f, {refOf(near)}}, {0.1f, {refOf(far)}}});
  // Vertical field of view 60 degrees: the screen is 2 * d * tan(30) high at distance d.
  struct Case {
    float distance;
    int level;
  } cases[] = {{1.0f, 0}, {5.0f, 1}, {20.0f, 2}};
  // With size 2, the share of the screen height is about 1.73 / d: 1.73 at distance 1, 0.35 at 5
  // and 0.09 at 20. Against the limits 0.5 and 0.1 that gives levels 0, 1 and 2; at level 2 both
  // renderers are culled.
  for (const Case& c : cases) {
    obj->transform().setPosition({0, 0, c.distance});
    EXPECT_EQ(g->apply(*cam), c.level) << c.distance;
    EXPECT_EQ(near->culledByLod, c.level != 0);
    EXPECT_EQ(far->culledByLod, c.level != 1);
  }
  // The object is still at distance 20: 0.09 times 3 is about 0.26, which falls in level 1.
  EXPECT_EQ(g->currentLod(*cam, 3.0f), 1);  // a higher bias keeps detail longer
  g->forcedLod = 0;
  EXPECT_EQ(g->apply(*cam), 0);
}

TEST(DecalProjector, covers_its_box_along_the_objects_forward_axis) {
  TestWorld w{"render-decal"};
  auto* d = w.make("Blood")->addComponent<DecalProjector>();
  d->size = {2, 1, 0.5f};
  d->pivot = {0, 0, 0.25f};
  d->transform().setPosition({3, 1, 0});
  d->transform().setEulerAngles({90, 0, 0});  // projecting straight down
  Mat4 m = d->boxMatrix();
  // Half the depth, 0.25, plus the pivot of 0.25 puts the far face 0.5 along the forward axis, so
  // y goes from 1 to 0.5.
  Vec3 far = m.transformPoint({0, 0, 0.5f});
  Vec3 side = m.transformPoint({0.5f, 0, 0});
  EXPECT_NEAR(far.y, 0.5f, 1e-4f);
  EXPECT_NEAR(far.x, 3.0f, 1e-4f);
  EXPECT_NEAR(Vec3::distance(side, m.transformPoint({0, 0, 0})), 1.0f, 1e-4f);
}

}  // namespace
