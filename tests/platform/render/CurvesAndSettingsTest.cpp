/*
 * These tests pin the value types and per-engine systems that steer rendering: gradients, texture
 * curves, quality levels, scene render settings, post-process volumes and profiles. The gradient
 * and curve tests build plain values and sample them. The others start a TestWorld and reach a
 * system through its `of(engine)` accessor, so what one call sets must be seen by the next.
 * Several cases check fallbacks: out-of-range input is clamped, an empty curve yields its default,
 * and loading another scene brings the default settings back.
 */
#include <gtest/gtest.h>

#include "platform/render/Gradient.h"
#include "platform/render/PostProcessProfile.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/TextureCurve.h"
#include "support/TestWorld.h"

using namespace hv;
using hvtest::TestWorld;

namespace {

TEST(Gradient, blends_colour_and_alpha_keys_separately) {
  Gradient g;
  // Alpha has its own key times: 1 up to 0.5, then down to 0 at 1. At 0.5 the colour is half red
  // and half blue while alpha is still 1; at 0.75 alpha is halfway down, 0.5.
  g.setKeys({{Color::red(), 0}, {{0, 0, 1}, 1}}, {{1, 0}, {1, 0.5f}, {0, 1}});
  Color mid = g.evaluate(0.5f);
  EXPECT_NEAR(mid.r, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.b, 0.5f, 1e-5f);
  EXPECT_NEAR(mid.a, 1.0f, 1e-5f);
  EXPECT_NEAR(g.evaluate(0.75f).a, 0.5f, 1e-5f);
  EXPECT_EQ(g.evaluate(-1), g.evaluate(0));
  g.mode = Gradient::Mode::Fixed;
  // Fixed mode doesn't blend: between red at 0 and blue at 1 it takes the key ahead, so 0.25 is
  // already full blue.
  EXPECT_EQ(g.evaluate(0.25f).b, 1.0f);
}

// The sanity feedback moves keys 1 and 2 of the hue-versus-saturation curve at run time; the
// renderer re-bakes the curve when its version changes.
TEST(TextureCurve, moving_the_saturation_keys_changes_the_curve_and_its_version) {
  auto profile = PostProcessProfile::makeDefault();
  ColorCurves* curves = profile->get<ColorCurves>();
  ASSERT_NE(curves, nullptr);
  TextureCurve& c = curves->hueVsSat;
  ASSERT_GE(c.length(), 3);
  for (float t : {0.0f, 0.3f, 0.5f, 0.95f}) EXPECT_NEAR(c.evaluate(t), 0.5f, 1e-5f);
  auto v = c.version();
  for (int k : {1, 2}) {
    // The key is copied out, changed and put back with moveKey, which is what raises the version.
    TextureCurveKey key = c.key(k);
    key.value = 0.5f - 0.46f;
    c.moveKey(k, key);
  }
  EXPECT_GT(c.version(), v);
  EXPECT_NEAR(c.evaluate(c.key(1).time), 0.04f, 1e-5f);
  EXPECT_NEAR(c.evaluate((c.key(1).time + c.key(2).time) * 0.5f), 0.04f, 1e-5f);
  // Halfway from time 0 to key 1 the value lies midway between 0.5 and 0.04, which is 0.27. The
  // wider tolerance leaves room for the shape of the curve.
  EXPECT_NEAR(c.evaluate(c.key(1).time * 0.5f), 0.27f, 0.02f);
  auto v2 = c.version();
  // No key changes here; setDirty alone must raise the version.
  c.setDirty();
  EXPECT_GT(c.version(), v2);
}

TEST(TextureCurve, a_hue_curve_wraps_around_from_the_last_key_to_the_first) {
  TextureCurve c({{0.2f, 1.0f}, {0.8f, 0.0f}}, 0.5f, true);
  EXPECT_NEAR(c.evaluate(0.0f), c.evaluate(1.0f), 1e-5f);
  EXPECT_NEAR(c.evaluate(0.0f), 0.5f, 1e-4f);  // halfway along the wrapped span from 0.8 to 1.2
  TextureCurve open({{0.2f, 1.0f}, {0.8f, 0.0f}}, 0.5f, false);
  // Without wrapping, a time before the first key holds that key's value, 1.
  EXPECT_EQ(open.evaluate(0.0f), 1.0f);
  // With no keys at all, the default passed as the second argument is returned.
  EXPECT_EQ(TextureCurve({}, 0.5f, true).evaluate(0.3f), 0.5f);
}

TEST(QualitySettings, levels_clamp_and_decide_shadows) {
  TestWorld w{"render-quality"};
  QualitySettings& q = QualitySettings::of(w.engine);
  EXPECT_EQ(&q, w.engine.system<QualitySettings>());
  bool expected[] = {false, false, true, true, true, true};
  for (int i = 0; i < 6; ++i) {
    q.setLevel(i);
    EXPECT_EQ(q.shadowsEnabled(), expected[i]) << "level " << i;
  }
  // Levels run from 0 to 5, so 9 ends at 5 and -2 at 0.
  q.setLevel(9);
  EXPECT_EQ(q.level(), 5);
  q.setLevel(-2);
  EXPECT_EQ(q.level(), 0);
  q.setLevel(5);
  // Level 5 has shadows by itself, so the false result shows that this switch overrules the level.
  q.setShadowsAllowed(false);
  EXPECT_FALSE(q.shadowsEnabled());
  EXPECT_LT(q.levelAt(0).shadowResolution, q.levelAt(5).shadowResolution);
}

TEST(QualitySettings, the_frame_rate_target_is_none_or_within_15_to_144) {
  TestWorld w{"render-fps"};
  QualitySettings& q = QualitySettings::of(w.engine);
  struct Case {
    int in, out;
  } cases[] = {{-1, -1}, {0, -1}, {10, 15}, {15, 15}, {60, 60}, {144, 144}, {500, 144}};
  // Zero and -1 both read back as -1, meaning no target; 10 is raised to 15 and 500 lowered to
  // 144.
  for (const Case& c : cases) {
    q.setTargetFrameRate(c.in);
    EXPECT_EQ(q.targetFrameRate(), c.out) << c.in;
  }
  q.setMaxQueuedFrames(60);
  EXPECT_EQ(q.maxQueuedFrames(), 60);
  // The queue length has a floor of one frame.
  q.setMaxQueuedFrames(0);
  EXPECT_EQ(q.maxQueuedFrames(), 1);
}

TEST(RenderSettings, the_skybox_and_light_return_to_the_defaults_when_the_scene_goes) {
  TestWorld w{"render-settings"};
  SceneRegistry::add("RenderSettingsTestA", [](Engine& e, Scene&) {
    RenderSettings::of(e).skybox = RenderSettings::nightSkybox();
    RenderSettings::of(e).fog = true;
  });
  // Scene B sets nothing, so the day skybox and the cleared fog after it loads can only come from
  // the scene change itself.
  SceneRegistry::add("RenderSettingsTestB", [](Engine&, Scene&) {});
  ASSERT_TRUE(w.engine.loadScene("RenderSettingsTestA"));
  RenderSettings& rs = RenderSettings::of(w.engine);
  EXPECT_EQ(rs.skybox->name, "NightSkybox");
  EXPECT_NE(rs.skybox->getColor("_TopColor"), RenderSettings::daySkybox()->getColor("_TopColor"));
  ASSERT_TRUE(w.engine.loadScene("RenderSettingsTestB"));
  EXPECT_EQ(rs.skybox->name, "DaySkybox");
  EXPECT_FALSE(rs.fog);
}

TEST(PostProcessVolume, the_enabled_volume_of_highest_priority_applies) {
  TestWorld w{"render-volume"};
  auto* low = w.make("Low")->addComponent<PostProcessVolume>();
  auto* high = w.make("High")->addComponent<PostProcessVolume>();
  high->priority = 5;
  // The low volume keeps its default priority, which must be under 5 for this to hold.
  EXPECT_EQ(PostProcessVolume::active(w.engine), high);
  high->setEnabled(false);
  EXPECT_EQ(PostProcessVolume::active(w.engine), low);
  // Switching off the object removes its volume just as disabling the component does, and with
  // none left the result is null.
  low->gameObject().setActive(false);
  EXPECT_EQ(PostProcessVolume::active(w.engine), nullptr);
}

TEST(PostProcessProfile, effects_are_found_by_type_and_switch_one_by_one) {
  auto p = PostProcessProfile::makeDefault();
  Bloom* bloom = nullptr;
  ASSERT_TRUE(p->tryGet(bloom));
  bloom->active = false;
  EXPECT_FALSE(p->get<Bloom>()->active);
  EXPECT_TRUE(p->get<WhiteBalance>()->active);
  p->remove<DepthOfField>();
  EXPECT_FALSE(p->has<DepthOfField>());
  // Adding an effect that is already there returns the existing one, so the address matches the
  // pointer found earlier, even after another effect was removed.
  EXPECT_EQ(&p->add<Bloom>(), bloom);  // one of each
  TestWorld w{"render-pipeline"};
  RenderPipeline& rp = RenderPipeline::of(w.engine);
  rp.motionBlur.setActive(false);
  EXPECT_FALSE(RenderPipeline::of(w.engine).motionBlur.isActive());
  EXPECT_TRUE(rp.ambientOcclusion.isActive());
}

}  // namespace
